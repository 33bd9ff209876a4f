#include "ui/threading/gui_handoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace phonarix::ui::handoff {

namespace {

// Settled once a waited-for call has run or been dropped.
struct Ticket {
    bool done = false;
    bool ran = false;
};

struct Call {
    const QObject* key = nullptr; // compared only: a worker never dereferences the context
    QPointer<QObject> context;    // read on the GUI thread, where it turns null when the context goes
    std::function<void()> fn;
    std::shared_ptr<Ticket> ticket; // postAndWait only
};

constexpr QEvent::Type kWake = QEvent::User;

// Runs the queue when its event arrives on the GUI thread. The calls cross threads in our queue, under our
// mutex, so the event itself carries nothing.
class Dispatcher : public QObject {
public:
    bool event(QEvent* event) override;
};

struct State {
    std::mutex mutex;
    std::condition_variable settled;
    bool closed = false;
    std::deque<Call> queue;
    std::vector<QPointer<QObject>> released;
    Dispatcher* dispatcher = nullptr; // one per QCoreApplication, living on its thread
    bool wakePending = false;         // a dispatcher event is on its way
};

// Left alive at exit: a worker the program did not join may still be waiting on it.
State& state() {
    static auto* s = new State;
    return *s;
}

// Runs fn; a call that runs out of memory ends where it failed, and the GUI thread goes on.
void runGuarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

// With the lock held.
bool refused(const State& s, const QObject* context) {
    if (s.closed || context == nullptr) {
        return true;
    }
    for (const QPointer<QObject>& gone : s.released) {
        if (gone.data() == context) {
            return true;
        }
    }
    return false;
}

// With the lock held; the caller wakes the waiters once it is let go.
void settle(Ticket* ticket, bool ran) {
    if (ticket != nullptr) {
        ticket->done = true;
        ticket->ran = ran;
    }
}

enum class Closing {
    No,     // drop what is queued, go on taking calls
    Refuse, // and refuse every later call
    Retire, // and delete the dispatcher too: its application is going
};

// Drops the queued calls for `context` (all of them for null) and wakes their workers. GUI thread.
void dropQueued(const QObject* context, Closing closing) {
    State& s = state();
    std::deque<Call> dropped;
    Dispatcher* retired = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (closing != Closing::No) {
            s.closed = true;
        }
        if (closing == Closing::Retire) {
            retired = std::exchange(s.dispatcher, nullptr);
            s.wakePending = false;
        }
        std::deque<Call> kept;
        for (Call& call : s.queue) {
            if (context == nullptr || call.key == context) {
                settle(call.ticket.get(), false);
                dropped.push_back(std::move(call));
            } else {
                kept.push_back(std::move(call));
            }
        }
        s.queue.swap(kept);
    }
    s.settled.notify_all();
    delete retired;
}

// Registered with Qt: runs on the GUI thread as the QCoreApplication goes.
void endOfApplication() {
    dropQueued(nullptr, Closing::Retire);
}

bool enqueue(QObject* context, std::function<void()> fn, std::shared_ptr<Ticket> ticket) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Not closed, so the application has not begun to go: endOfApplication() needs this lock first.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || refused(s, context)) {
        return false;
    }
    if (s.dispatcher == nullptr) {
        auto dispatcher = std::make_unique<Dispatcher>();
        dispatcher->moveToThread(app->thread());
        qAddPostRoutine(endOfApplication);
        s.dispatcher = dispatcher.release();
    }
    auto wake = s.wakePending ? nullptr : std::make_unique<QEvent>(kWake);
    s.queue.push_back(Call{context, QPointer<QObject>(context), std::move(fn), std::move(ticket)});
    if (wake) {
        QCoreApplication::postEvent(s.dispatcher, wake.release());
        s.wakePending = true;
    }
    return true;
}

bool Dispatcher::event(QEvent* event) {
    if (event->type() != kWake) {
        return QObject::event(event); // such as the thread change, sent while our lock is held
    }
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.wakePending = false;
    }
    // One call at a time: a call may post more or spin an event loop of its own, which then runs the next ones.
    for (;;) {
        Call call;
        {
            std::lock_guard lock(s.mutex);
            if (s.queue.empty()) {
                break;
            }
            call = std::move(s.queue.front());
            s.queue.pop_front();
        }
        const bool alive = !call.context.isNull();
        if (alive) {
            runGuarded(call.fn);
        }
        call.fn = nullptr;
        if (call.ticket) {
            {
                std::lock_guard lock(s.mutex);
                settle(call.ticket.get(), alive);
            }
            s.settled.notify_all();
        }
    }
    return true;
}

bool onGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

bool post(QObject* context, std::function<void()> fn) {
    return enqueue(context, std::move(fn), nullptr);
}

bool postAndWait(QObject* context, std::function<void()> fn) {
    State& s = state();
    if (onGuiThread()) {
        {
            std::lock_guard lock(s.mutex);
            if (refused(s, context)) {
                return false;
            }
        }
        runGuarded(fn);
        return true;
    }
    auto ticket = std::make_shared<Ticket>();
    if (!enqueue(context, std::move(fn), ticket)) {
        return false;
    }
    std::unique_lock lock(s.mutex);
    s.settled.wait(lock, [&] { return ticket->done; });
    return ticket->ran;
}

void release(QObject* context) {
    if (context == nullptr) {
        return;
    }
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        std::erase_if(s.released, [](const QPointer<QObject>& gone) { return gone.isNull(); });
        if (!refused(s, context)) {
            s.released.emplace_back(context);
        }
    }
    dropQueued(context, Closing::No);
}

void shutdown() {
    dropQueued(nullptr, Closing::Refuse);
}

void restartForTests() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.closed = false;
}

std::size_t queuedForTests() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.queue.size();
}

} // namespace phonarix::ui::handoff
