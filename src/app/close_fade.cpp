#include "app/close_fade.h"

#include <QWidget>

namespace phonarix::app {

CloseFade::CloseFade(QWidget* window) : QObject(window), m_window(window) {
    m_timer.setInterval(kIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CloseFade::tick);
}

void CloseFade::start() {
    m_alpha = 255;
    m_timer.start();
}

void CloseFade::tick() {
    m_alpha -= kStep;
    if (m_alpha > 0) {
        m_window->setWindowOpacity(m_alpha / 255.0);
        return;
    }
    m_alpha = 0;
    m_timer.stop();
    m_window->setWindowOpacity(0.0);
    emit finished();
}

} // namespace phonarix::app
