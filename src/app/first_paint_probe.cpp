#include "app/first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace phonarix::app {

FirstPaintProbe::FirstPaintProbe(QWidget* window, std::function<void()> call)
    : QObject(window), m_window(window), m_call(std::move(call)) {
    window->installEventFilter(this);
}

void FirstPaintProbe::afterFirstPaint(QWidget* window, std::function<void()> call) {
    new FirstPaintProbe(window, std::move(call)); // owned by the window, gone after the first paint
}

bool FirstPaintProbe::installIfRequested(QWidget* window) {
    if (!qEnvironmentVariableIsSet(kVariable))
        return false;
    afterFirstPaint(window, [] { QCoreApplication::quit(); });
    return true;
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Queued: the paint in hand reaches the screen first.
        QTimer::singleShot(0, m_window, std::move(m_call));
        deleteLater();
    }
    return false;
}

} // namespace phonarix::app
