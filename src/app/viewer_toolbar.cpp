#include "app/viewer_toolbar.h"

#include "app/views_layout.h"
#include "ui/fonts.h"
#include "ui/gradient_button.h"
#include "ui/system_colours.h"

#include <QPainter>

namespace phonarix::app {

namespace {
ui::GradientButton* makeButton(QWidget* parent, const views::ToolbarButton& spec, const QVariant& value) {
    return new ui::GradientButton(parent, QRect(QPoint(spec.x, views::kToolbarButtonY), views::kButtonSize),
                                  QString::fromUtf8(spec.caption), ui::uiFont(QStringLiteral("MS Sans Serif"), 8),
                                  QString::fromUtf8(spec.toolTip), value);
}
} // namespace

ViewerToolbar::ViewerToolbar(QWidget* parent)
    : QWidget(parent), m_back(makeButton(this, views::kBackButton, 0)),
      m_print(makeButton(this, views::kPrintButton, {})), m_exit(makeButton(this, views::kExitButton, {})) {
    setGeometry(views::kToolbarArea);
    m_print->hide();
    hide();
}

void ViewerToolbar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(views::kGrey));
    const QRect bevel = rect().adjusted(1, 1, -2, -2);
    painter.setPen(ui::shadowColour());
    painter.drawLine(bevel.topLeft(), bevel.topRight());
    painter.drawLine(bevel.topLeft(), bevel.bottomLeft());
    painter.setPen(ui::highlightColour());
    painter.drawLine(bevel.bottomLeft(), bevel.bottomRight());
    painter.drawLine(bevel.topRight(), bevel.bottomRight());
}

} // namespace phonarix::app
