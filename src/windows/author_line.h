#pragma once

#include "windows/wrapping_counter.h"

#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace phonarix::windows {

// The strip at the foot of the About window where the author's name drifts to the right, 3 pixels per 70 ms tick,
// and starts again from the left. The ticks run only while the strip is shown; on showing, the step is set as if
// they had run all along since the strip was made (at program start), so the text is where a clock would put it.
// Releasing any mouse button over the strip opens the home page.
class AuthorLine : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthorLine)

public:
    static constexpr int kTickMs = 70;
    static constexpr QRect kGeometry{-5, 375, 405, 20}; // in the About window
    static constexpr QColor kColour{0x00, 0x00, 0xFF};

    AuthorLine(QWidget* parent, const QUrl& homePage);

    int step() const { return m_step.value(); } // k
    bool running() const { return m_timer.isActive(); }
    // Where the text's left edge is drawn for step k.
    static int textX(int step) { return (step - 30) * 3; }
    // The step a tick running since the strip was made would have reached after that many milliseconds.
    static int stepAfter(qint64 elapsedMs);

    // One tick: the next step and a repaint. Public so that tests can step.
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QUrl m_homePage;
    QFont m_font;
    QElapsedTimer m_sinceStart;
    QTimer m_timer;
    WrappingCounter m_step{1, 165};
};

} // namespace phonarix::windows
