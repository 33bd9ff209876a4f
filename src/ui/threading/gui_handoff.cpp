#include "ui/threading/gui_handoff.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

namespace phonarix::ui::handoff {

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable ran;
    bool closed = false;
};

State& state() {
    static State s;
    return s;
}

// Runs fn; a call that runs out of memory ends where it failed, and the GUI thread goes on.
void runGuarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

bool isClosed() {
    std::lock_guard lock(state().mutex);
    return state().closed;
}

// Queues fn on the GUI thread; fn is skipped there if shutdown() came first.
bool enqueue(std::function<void()> fn, std::function<void()> afterRun) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || isClosed()) {
        return false;
    }
    return QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn), afterRun = std::move(afterRun)] {
            if (isClosed()) {
                return;
            }
            runGuarded(fn);
            if (afterRun) {
                afterRun();
            }
        },
        Qt::QueuedConnection);
}

bool onGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

bool post(std::function<void()> fn) {
    return enqueue(std::move(fn), {});
}

bool postAndWait(std::function<void()> fn) {
    if (onGuiThread()) {
        if (isClosed()) {
            return false;
        }
        runGuarded(fn);
        return true;
    }
    auto done = std::make_shared<bool>(false);
    const bool queued = enqueue(std::move(fn), [done] {
        {
            std::lock_guard lock(state().mutex);
            *done = true;
        }
        state().ran.notify_all();
    });
    if (!queued) {
        return false;
    }
    std::unique_lock lock(state().mutex);
    state().ran.wait(lock, [&] { return *done || state().closed; });
    return *done;
}

void shutdown() {
    {
        std::lock_guard lock(state().mutex);
        state().closed = true;
    }
    state().ran.notify_all();
}

void restartForTests() {
    std::lock_guard lock(state().mutex);
    state().closed = false;
}

} // namespace phonarix::ui::handoff
