#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace phonarix::ui {

// A horizontal strip that stands in for a caption bar: a vertical two-colour gradient, and a left-button drag
// on it moves its window in the platform's own move mode (by hand where the platform refuses). The move mode
// starts once the pointer has gone the drag distance from the press, so a press or a double-click that moves
// a pixel or two leaves the pointer with us. Row r of a strip h rows high running from a towards b has, per channel,
// a + r * (b - a) / h in integer arithmetic (truncating), so the last row stops one step short of b.
class TitleStrip : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleStrip)

public:
    TitleStrip(QWidget* parent, const QRect& geometry, QColor top, QColor bottom);

    void setColours(QColor top, QColor bottom);
    QColor topColour() const { return m_top; }
    QColor bottomColour() const { return m_bottom; }

    // The colour of row r of a strip `height` rows high.
    static QColor rowColour(QColor top, QColor bottom, int row, int height);

signals:
    void rightReleased(QPoint globalPos);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor m_top;
    QColor m_bottom;
    bool m_leftDown = false; // left press on the strip, the move not yet started
    bool m_dragging = false; // moving by hand because the platform refused its own move mode
    QPoint m_pressPos;       // global
    QPoint m_dragOffset;
};

} // namespace phonarix::ui
