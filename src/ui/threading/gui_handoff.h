#pragma once

#include <functional>

// The one way worker threads hand outcomes to the GUI thread.
//
// post() queues fn to run on the GUI thread (the thread of the QCoreApplication) and returns at once;
// postAndWait() blocks the calling worker until fn has run there (on the GUI thread itself it runs fn directly).
// Calls posted from one thread run in the order they were posted. A call that runs out of memory
// (std::bad_alloc, std::length_error) stops there and counts as run; the GUI thread carries on.
//
// shutdown() (GUI thread, before the windows go away) makes every later call return false without doing anything,
// drops calls still queued, and wakes every worker waiting in postAndWait() with false. Without a
// QCoreApplication both calls return false.
//
// Thread rules: post() and postAndWait() from any thread; shutdown() from the GUI thread.
namespace phonarix::ui::handoff {

bool post(std::function<void()> fn);
bool postAndWait(std::function<void()> fn);
void shutdown();

// Undoes shutdown() so one test program can exercise it more than once.
void restartForTests();

} // namespace phonarix::ui::handoff
