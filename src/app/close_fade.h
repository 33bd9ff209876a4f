#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace phonarix::app {

// The Close command: the window fades from 255 in steps of 10 every 20 ms (245 ... 5), and on the
// 26th tick its opacity is set to 0 and `finished` is emitted. Starting again restarts at 255.
class CloseFade : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloseFade)
public:
    static constexpr int kIntervalMs = 20;
    static constexpr int kStep = 10;

    explicit CloseFade(QWidget* window);

    void start();
    bool running() const { return m_timer.isActive(); }
    int alpha() const { return m_alpha; }

    // One timer tick; public so that tests can drive the fade without waiting.
    void tick();

signals:
    void finished();

private:
    QWidget* m_window;
    QTimer m_timer;
    int m_alpha = 255;
};

} // namespace phonarix::app
