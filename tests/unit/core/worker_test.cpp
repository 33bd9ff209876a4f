#include "core/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace phonarix::core {
namespace {

// Work that runs until released (or cancelled), noting what it saw.
struct Gate {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> sawCancel = false;

    auto work() {
        return [this](const std::atomic<bool>& cancel) {
            entered.set_value();
            while (released.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
                if (cancel.load()) {
                    sawCancel = true;
                    return;
                }
            }
        };
    }
};

TEST(WorkerTest, OneWorkAtATimeAndBusyUntilItReturns) {
    Worker worker;
    EXPECT_FALSE(worker.busy());
    Gate gate;
    ASSERT_TRUE(worker.start(gate.work()));
    gate.entered.get_future().wait();
    EXPECT_TRUE(worker.busy());

    std::atomic<bool> secondRan = false;
    EXPECT_FALSE(worker.start([&](const std::atomic<bool>&) { secondRan = true; }));

    gate.release.set_value();
    worker.join();
    EXPECT_FALSE(worker.busy());
    EXPECT_FALSE(secondRan) << "work refused while busy never runs";
    EXPECT_FALSE(gate.sawCancel);

    // Free again: the next work starts, and it may own what it carries.
    auto owned = std::make_unique<int>(7);
    std::atomic<int> seen = 0;
    ASSERT_TRUE(worker.start([&seen, owned = std::move(owned)](const std::atomic<bool>&) { seen = *owned; }));
    worker.join();
    EXPECT_EQ(seen, 7);
}

TEST(WorkerTest, CancelReachesTheRunningWorkAndIsClearedForTheNext) {
    Worker worker;
    Gate gate;
    ASSERT_TRUE(worker.start(gate.work()));
    gate.entered.get_future().wait();
    worker.cancel();
    worker.join();
    EXPECT_TRUE(gate.sawCancel);

    std::optional<bool> cancelAtStart;
    ASSERT_TRUE(worker.start([&](const std::atomic<bool>& cancel) { cancelAtStart = cancel.load(); }));
    worker.join();
    EXPECT_EQ(cancelAtStart, false);
}

TEST(WorkerTest, DestructionCancelsAndJoins) {
    Gate gate;
    {
        Worker worker;
        ASSERT_TRUE(worker.start(gate.work()));
        gate.entered.get_future().wait();
    } // never released: only the cancel flag ends the work
    EXPECT_TRUE(gate.sawCancel);

    // A worker that never started, or whose work already returned, goes quietly.
    { Worker idle; }
    std::atomic<bool> ran = false;
    {
        Worker done;
        ASSERT_TRUE(done.start([&](const std::atomic<bool>&) { ran = true; }));
    }
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace phonarix::core
