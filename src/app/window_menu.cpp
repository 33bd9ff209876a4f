#include "app/window_menu.h"

#include "ui/services/fonts.h"
#include "ui/services/look.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace phonarix::app {

namespace {
constexpr int kTextLeft = WindowMenu::kStripWidth + 8;
} // namespace

WindowMenu::WindowMenu(const QStringList& lines, QWidget* parent) : QMenu(parent) {
    setFont(ui::look::standardFont());
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] == QLatin1String("-")) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(lines[i]);
        connect(action, &QAction::triggered, this, [this, i] { emit chosen(i); });
    }
    // Room for our own margins; QMenu sizes items from the style, so pad the width here.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Свернуть в трей")) + kTextLeft + 24);
}

void WindowMenu::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.fillRect(QRect(0, 0, kStripWidth, height()), QColor(kStripColour));
    painter.setFont(font());
    for (QAction* action : actions()) {
        const QRect r = actionGeometry(action);
        if (action->isSeparator()) {
            const int y = r.center().y();
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(kTextLeft - 4, y, r.right() - 4, y);
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(kTextLeft - 4, y + 1, r.right() - 4, y + 1);
            continue;
        }
        const bool active = action == activeAction();
        if (active) {
            const QRect band(kStripWidth, r.top(), r.right() - kStripWidth + 1, r.height());
            QLinearGradient gradient(band.topLeft(), band.topRight());
            gradient.setColorAt(0.0, QColor(kHighlightFrom));
            gradient.setColorAt(1.0, QColor(kHighlightTo));
            painter.fillRect(band, gradient);
        }
        painter.setPen(active ? QColor(Qt::black) : palette().color(QPalette::ButtonText));
        painter.drawText(r.adjusted(kTextLeft, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, action->text());
    }
}

} // namespace phonarix::app
