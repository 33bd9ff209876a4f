#include "windows/cables_window.h"

#include "ui/services/fonts.h"
#include "ui/services/look.h"
#include "ui/widgets/bevel_panel.h"
#include "ui/widgets/gradient_button.h"

#include <QLabel>

namespace phonarix::windows {

namespace {

using Ring = ui::BevelPanel::Ring;

constexpr QPoint kPosition{300, 300};
constexpr QSize kSize{213, 126};
constexpr int kStripWidth = 215;
constexpr int kCloseButtonX = 173;
constexpr QRect kChoicePanel{0, 26, 213, 100};
constexpr QRect kLabelPanel{25, 15, 165, 25}; // in the choice panel
constexpr QPoint kLabel{10, 5};               // in the label panel
constexpr QRect kComButton{15, 55, 70, 25};   // in the choice panel
constexpr QRect kUsbButton{125, 55, 70, 25};  // in the choice panel

ui::SecondaryWindow::Frame frame() {
    return {kSize, ui::look::kWindowGrey, ui::SecondaryWindow::twoStripBand(0, kStripWidth), kCloseButtonX};
}

} // namespace

CablesWindow::CablesWindow(QWidget* owner)
    : ui::SecondaryWindow(owner, frame()),
      // Created after the strips, so it lies over the lower rows of the second one.
      m_choicePanel(new ui::BevelPanel(this, kChoicePanel, ui::look::kWindowGrey, {Ring::Margin, Ring::Raised})),
      m_labelPanel(new ui::BevelPanel(m_choicePanel, kLabelPanel, ui::look::kWindowGrey,
                                      {Ring::Raised, Ring::Margin, Ring::Sunken})),
      m_label(new QLabel(QStringLiteral("Выберите тип кабеля:"), m_labelPanel)),
      m_com(new ui::GradientButton(m_choicePanel, kComButton, QStringLiteral("COM"), ui::look::standardFont(), {},
                                   QString::fromLatin1(kComModule))),
      m_usb(new ui::GradientButton(m_choicePanel, kUsbButton, QStringLiteral("USB"), ui::look::standardFont(), {},
                                   QString::fromLatin1(kUsbModule))) {
    move(kPosition);

    m_label->setFont(ui::look::standardFont(10));
    QPalette colours = m_label->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(colours);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->move(kLabel);
    m_label->adjustSize();

    connect(m_com, &ui::GradientButton::clicked, this, &CablesWindow::choose);
    connect(m_usb, &ui::GradientButton::clicked, this, &CablesWindow::choose);
}

CablesWindow::~CablesWindow() = default;

void CablesWindow::choose(const QVariant& moduleName) {
    requestClose();
    emit cableChosen(moduleName.toString());
}

} // namespace phonarix::windows
