#pragma once

#include <QMenu>
#include <QStringList>

namespace phonarix::app {

// The main window's own menu: one item per line of its text ("-" is a separator), painted in the
// program's style. `chosen` reports the index of the chosen line.
class WindowMenu : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowMenu)
public:
    static constexpr int kStripWidth = 18;
    static constexpr QRgb kStripColour = 0x000080;
    static constexpr QRgb kHighlightFrom = 0xFFFFFF;
    static constexpr QRgb kHighlightTo = 0xA0A0A4;

    WindowMenu(const QStringList& lines, QWidget* parent);

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace phonarix::app
