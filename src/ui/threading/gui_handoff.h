#pragma once

#include <cstddef>
#include <functional>

class QObject;

// The one way worker threads hand calls to the GUI thread.
//
// Every call names a context: a QObject living on the GUI thread that the call is for (the window or adaptor that
// receives the outcome). post() queues fn to run on the GUI thread and returns at once; postAndWait() also blocks
// the calling worker until fn has run there or has been dropped (on the GUI thread itself it runs fn directly).
// Both return whether fn was queued (post) or ran (postAndWait). Calls posted from one thread run in the order
// they were posted. A call that runs out of memory (std::bad_alloc, std::length_error) stops there and counts as
// run; the GUI thread carries on.
//
// A call is dropped, and a worker waiting on it released with false, when
//  - its context is destroyed before the call runs;
//  - its context is released: release(context) drops its queued calls, wakes its waiting workers at once and
//    refuses every later call for it until the context is destroyed. An object that owns a worker which hands
//    calls to it releases itself before it joins that worker, so the join never waits on a blocked worker;
//  - the program goes: shutdown() (GUI thread, before the windows go away) and the end of the QCoreApplication
//    drop every queued call, wake every waiting worker and refuse every later call.
// Without a QCoreApplication, or with a null context, calls return false.
//
// The context must stay alive while a worker posts for it: its owner joins the worker (after releasing the context)
// before destroying it.
//
// Thread rules: post() and postAndWait() from any thread; release() and shutdown() from the GUI thread.
namespace phonarix::ui::handoff {

bool post(QObject* context, std::function<void()> fn);
bool postAndWait(QObject* context, std::function<void()> fn);
void release(QObject* context);
void shutdown();

// Undoes shutdown() so one test program can exercise it, and create new applications, more than once.
void restartForTests();
// How many calls wait in the queue: lets a test act once a worker's call is surely queued.
std::size_t queuedForTests();

} // namespace phonarix::ui::handoff
