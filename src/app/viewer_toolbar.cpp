#include "app/viewer_toolbar.h"

#include "app/views_layout.h"
#include "ui/services/fonts.h"
#include "ui/services/look.h"
#include "ui/widgets/gradient_button.h"

namespace phonarix::app {

namespace {
ui::GradientButton* makeButton(QWidget* parent, const views::ToolbarButton& spec, const QVariant& value) {
    return new ui::GradientButton(parent, QRect(QPoint(spec.x, views::kToolbarButtonY), views::kButtonSize),
                                  QString::fromUtf8(spec.caption), ui::look::standardFont(),
                                  QString::fromUtf8(spec.toolTip), value);
}
} // namespace

ViewerToolbar::ViewerToolbar(QWidget* parent)
    : ui::BevelPanel(parent, views::kToolbarArea, ui::look::kWindowGrey, {Ring::Margin, Ring::Sunken}),
      m_back(makeButton(this, views::kBackButton, 0)), m_print(makeButton(this, views::kPrintButton, {})),
      m_exit(makeButton(this, views::kExitButton, {})) {
    // Keys of a browser, active while their button is shown (Back in every view, Print with a document).
    m_back->addShortcut(QKeySequence(Qt::Key_Escape));
    m_back->addShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_back->addShortcut(QKeySequence(Qt::Key_Backspace));
    m_print->addShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_print->hide();
    hide();
}

} // namespace phonarix::app
