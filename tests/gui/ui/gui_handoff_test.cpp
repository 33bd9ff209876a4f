#include "ui/threading/gui_handoff.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

namespace handoff = phonarix::ui::handoff;

class HandoffTest : public ::testing::Test {
protected:
    void TearDown() override {
        QCoreApplication::processEvents();
        handoff::restartForTests();
    }
};

TEST_F(HandoffTest, PostedCallsRunOnTheGuiThreadInOrder) {
    std::vector<int> seen; // touched on the GUI thread only
    QThread* gui = QThread::currentThread();
    std::atomic<bool> allOnGui = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(handoff::post([&, i] {
                allOnGui = allOnGui && QThread::currentThread() == gui;
                seen.push_back(i);
            }));
        }
    });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs before the GUI thread turns to its queue";
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 100; }));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    }
    EXPECT_TRUE(allOnGui);
}

TEST_F(HandoffTest, PostAndWaitReturnsAfterTheCallRan) {
    int value = 0;
    std::atomic<bool> returned = false;
    std::atomic<bool> result = false;
    std::thread worker([&] {
        result = handoff::postAndWait([&] { value = 42; });
        returned = true;
        EXPECT_EQ(value, 42); // the wait orders the write before this read
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the GUI thread does not look at its queue
    EXPECT_FALSE(returned) << "the worker waits for the GUI thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(result);

    // On the GUI thread itself the call runs at once.
    EXPECT_TRUE(handoff::postAndWait([&] { value = 7; }));
    EXPECT_EQ(value, 7);
}

TEST_F(HandoffTest, ShutdownWakesTheWaiterAndRefusesEverythingAfter) {
    std::atomic<bool> ran = false;
    std::atomic<bool> returned = false;
    std::atomic<bool> result = true;
    std::thread worker([&] {
        result = handoff::postAndWait([&] { ran = true; });
        returned = true;
    });
    // Let the worker queue its call, but do not run the queue.
    while (!returned) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        handoff::shutdown();
    }
    worker.join();
    EXPECT_FALSE(result);
    bool laterRan = false;
    EXPECT_FALSE(handoff::post([&] { laterRan = true; }));
    EXPECT_FALSE(handoff::postAndWait([&] { laterRan = true; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran) << "a call still queued at shutdown is dropped";
    EXPECT_FALSE(laterRan);
}

// A handed-over call that runs out of memory stops there: the GUI thread goes on with the next call, and a
// worker waiting for it is released.
TEST_F(HandoffTest, CallsThatRunOutOfMemoryEndThere) {
    std::vector<int> seen;
    EXPECT_TRUE(handoff::post([] { throw std::bad_alloc(); }));
    EXPECT_TRUE(handoff::post([] { std::vector<int>().reserve(std::numeric_limits<std::size_t>::max()); }));
    EXPECT_TRUE(handoff::post([&] { seen.push_back(1); }));
    std::atomic<bool> waited = false;
    std::thread worker([&] {
        EXPECT_TRUE(handoff::postAndWait([] { throw std::bad_alloc(); }));
        waited = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited.load(); }));
    worker.join();
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_TRUE(handoff::postAndWait([] { throw std::length_error("size"); })); // on the GUI thread itself
}

} // namespace
