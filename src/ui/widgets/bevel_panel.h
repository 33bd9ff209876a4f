#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <initializer_list>
#include <vector>

namespace phonarix::ui {

// A plain panel in one colour with one-pixel rings drawn from its edge inwards: a margin in the panel colour,
// a raised bevel (top and left light, bottom and right dark) or a sunken one (the other way round).
class BevelPanel : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BevelPanel)

public:
    enum class Ring { Margin, Raised, Sunken };

    BevelPanel(QWidget* parent, const QRect& geometry, QColor colour, std::initializer_list<Ring> rings);

    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    std::vector<Ring> m_rings;
};

} // namespace phonarix::ui
