/*
 * Checks that a bounded queue fills its limit but does not pass it, and that a limit of one keeps
 * the order of submission. The blocks park on a condition variable, so the test decides when each
 * slot becomes free. It alternates between waiting for the expected number of running blocks and
 * releasing one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/core/BoundedWorkQueue.h"

namespace {

// Blocks that hold their worker until the test lets them go, so that a queue starting more than
// its limit would have them all running at once.
struct HeldBlocks {
    std::mutex mutex;
    std::condition_variable changed;
    // `released` holds permits not yet taken: releaseOne adds one, and whichever parked block
    // wakes first uses it up.
    int running = 0, mostRunning = 0, released = 0, finished = 0;
    std::vector<int> order;

    core::DispatchQueue::Block block(int index) {
        return [this, index] {
            std::unique_lock lock(mutex);
            order.push_back(index);
            mostRunning = std::max(mostRunning, ++running);
            changed.notify_all();
            // Waiting gives up the mutex, which lets other blocks start and be counted while this
            // one is parked.
            changed.wait(lock, [&] { return released > 0; });
            --released;
            --running;
            ++finished;
            changed.notify_all();
        };
    }
    // Waits (bounded, real time) until `count` blocks run at once.
    bool waitForRunning(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return running == count; });
    }
    void releaseOne() {
        std::lock_guard lock(mutex);
        ++released;
        changed.notify_all();
    }
};

TEST(BoundedWorkQueueTest, NeverRunsMoreThanItsLimitAndKeepsOrder) {
    for (const int limit : {1, 2, 3}) {
        SCOPED_TRACE(limit);
        HeldBlocks held;
        auto queue = core::BoundedWorkQueue::make(limit);
        constexpr int count = 7;
        for (int i = 0; i < count; ++i) queue->async(held.block(i));
        for (int left = count; left > 0; --left) {
            // With a limit of 3 and seven blocks the expected numbers are 3, 3, 3, 3, 3, 2, 1: a
            // freed slot is refilled until too few blocks remain.
            ASSERT_TRUE(held.waitForRunning(std::min(limit, left)));
            held.releaseOne();
        }
        std::unique_lock lock(held.mutex);
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(5), [&] { return held.finished == count; }));
        EXPECT_EQ(held.mostRunning, limit);
        EXPECT_EQ(held.order.size(), static_cast<std::size_t>(count));
        // With several workers the blocks race for the mutex, so their recorded order proves
        // nothing; only a single worker makes it fixed.
        if (limit == 1) {
            EXPECT_TRUE(std::is_sorted(held.order.begin(), held.order.end()));
        }
    }
}

} // namespace
