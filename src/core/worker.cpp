#include "core/worker.h"

namespace phonarix::core {

Worker::~Worker() {
    cancel();
    join();
}

bool Worker::busy() const {
    return m_busy.load();
}

void Worker::cancel() {
    m_cancel.store(true);
}

void Worker::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// The previous thread has cleared busy as its last step, so joining it here waits only for its exit.
void Worker::begin() {
    join();
    m_cancel.store(false);
    m_busy.store(true);
}

void Worker::finish() {
    m_busy.store(false);
}

} // namespace phonarix::core
