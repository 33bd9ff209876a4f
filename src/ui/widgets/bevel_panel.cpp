#include "ui/widgets/bevel_panel.h"

#include "ui/services/system_colours.h"

#include <QPainter>

namespace phonarix::ui {

BevelPanel::BevelPanel(QWidget* parent, const QRect& geometry, QColor colour, std::initializer_list<Ring> rings)
    : QWidget(parent), m_colour(colour), m_rings(rings) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BevelPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
    QRect ring = rect();
    for (const Ring kind : m_rings) {
        if (kind != Ring::Margin) {
            const bool raised = kind == Ring::Raised;
            painter.setPen(raised ? highlightColour() : shadowColour());
            painter.drawLine(ring.topLeft(), ring.topRight());
            painter.drawLine(ring.topLeft(), ring.bottomLeft());
            painter.setPen(raised ? shadowColour() : highlightColour());
            painter.drawLine(ring.bottomLeft(), ring.bottomRight());
            painter.drawLine(ring.topRight(), ring.bottomRight());
        }
        ring.adjust(1, 1, -1, -1);
    }
}

} // namespace phonarix::ui
