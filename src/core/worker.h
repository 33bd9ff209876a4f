#pragma once

// Worker: one background thread at a time, with a cancel flag that the work polls.
//
// start() runs `work(cancel)` on a new thread, unless the previous work still runs; then it starts nothing and
// returns false. The cancel flag is cleared at each start and set by cancel() and by the destructor; the work
// reads it as often as it can afford and returns soon after it is set. The destructor cancels and joins, so
// nothing of the work outlives its worker.
//
// The work must not throw: an exception leaving it ends the program. Whatever it hands to other threads it
// hands by its own means (callbacks, a GUI-thread hand-off); a call that blocks waiting for the owner's thread
// must be released by the owner before it destroys the worker, or the join waits forever.
//
// Threads: start(), cancel(), join() and destruction belong to one owner thread; busy() and the cancel flag may
// be read from any thread.

#include <atomic>
#include <thread>
#include <utility>

namespace phonarix::core {

class Worker {
public:
    Worker() = default;
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    Worker(Worker&&) = delete;
    Worker& operator=(Worker&&) = delete;

    // `work` is called as work(const std::atomic<bool>& cancel); it may be move-only.
    template <typename Work> bool start(Work&& work);
    // True from start() until the work has returned.
    bool busy() const;
    // Asks running work to stop; returns at once.
    void cancel();
    // Waits for the running work, if any, to return.
    void join();

private:
    void begin();
    void finish();

    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

template <typename Work> bool Worker::start(Work&& work) {
    if (busy()) {
        return false;
    }
    begin();
    try {
        m_thread = std::thread([this, work = std::forward<Work>(work)]() mutable {
            work(std::as_const(m_cancel));
            finish();
        });
    } catch (...) {
        finish();
        throw;
    }
    return true;
}

} // namespace phonarix::core
