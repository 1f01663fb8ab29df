/*
 * Drives the main queue, the global pool, serial queues, groups, timers and display links under a
 * clock that moves only when a test advances it. Work on the main queue runs only while the test
 * thread drains, advances or waits in runUntil, so delays on it are exact and need no sleeping.
 * Pool and serial work runs on other threads; the tests wait for it with runUntil or sync, and
 * share atomics or data that such a wait orders.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Timer.h"
#include "support/ManualClockTest.h"

using core::DispatchQueue;

namespace {

class RunLoopTest : public testsupport::ManualClockTest {};

TEST_F(RunLoopTest, MainQueueIsFifoAndAsyncFromMainRunsLater) {
    std::vector<std::string> order;
    DispatchQueue::main().async([&] {
        order.push_back("a");
        // Queued while "a" runs, when "b" is already waiting, so it comes after "b".
        DispatchQueue::main().async([&] { order.push_back("nested"); });
        order.push_back("a-end");
    });
    DispatchQueue::main().async([&] { order.push_back("b"); });
    EXPECT_TRUE(order.empty()) << "async never runs inline";
    drain();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a-end", "b", "nested"}));
}

TEST_F(RunLoopTest, AsyncAfterFiresInTimeOrderOnTheManualClock) {
    std::vector<std::pair<std::string, double>> fired;
    // The returned block copies the name, because the parameter is gone by the time the block
    // runs. The list and the clock outlive it and are taken by reference.
    auto record = [&](std::string name) { return [&, name] { fired.emplace_back(name, clock->now()); }; };
    DispatchQueue::main().asyncAfter(2.0, record("2.0"));
    DispatchQueue::main().asyncAfter(0.6, record("0.6"));
    DispatchQueue::main().asyncAfter(2.0, record("2.0-second"));
    DispatchQueue::main().asyncAfter(0.6, [&] {
        fired.emplace_back("0.6-chained", clock->now());
        // The delay counts from the moment this block runs: 0.6 + 0.35 = 0.95.
        DispatchQueue::main().asyncAfter(0.35, record("0.95"));
    });
    // Up to 1.9 the two blocks due at 0.6 and the chained one at 0.95 have run. The next step
    // reaches 2.0, where two blocks with the same due time run in the order they were scheduled.
    advance(1.9);
    ASSERT_EQ(fired.size(), 3u);
    advance(0.1);
    std::vector<std::pair<std::string, double>> expected{
        {"0.6", 0.6}, {"0.6-chained", 0.6}, {"0.95", 0.95}, {"2.0", 2.0}, {"2.0-second", 2.0}};
    ASSERT_EQ(fired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].first, expected[i].first);
        EXPECT_NEAR(fired[i].second, expected[i].second, 1e-9);
    }
}

TEST_F(RunLoopTest, GroupNotifiesOnceAllWorkLeft) {
    core::DispatchGroup group;
    std::atomic<int> done{0};
    bool notified = false;
    for (int i = 0; i < 8; ++i) {
        group.enter();
        DispatchQueue::global().async([&] {
            ++done;
            // Leaving goes through the main queue, which does not run before runUntil below. All
            // eight entries are thus still open when notify is registered.
            DispatchQueue::main().async([&] { group.leave(); });
        });
    }
    group.notify(DispatchQueue::main(), [&] {
        notified = true;
        EXPECT_EQ(done.load(), 8);
    });
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return notified; }, 5.0));

    core::DispatchGroup empty;
    bool immediate = false;
    // A group that was never entered must still notify; the block arrives through the main queue,
    // hence the drain.
    empty.notify(DispatchQueue::main(), [&] { immediate = true; });
    drain();
    EXPECT_TRUE(immediate);
}

TEST_F(RunLoopTest, GlobalDelayedWorkFollowsTheManualClock) {
    std::atomic<bool> ran{false};
    DispatchQueue::global().asyncAfter(4.0, [&] { ran = true; });
    advance(3.9);
    // This wait is expected to run out: the work is due at 4.0 and the clock stands at 3.9.
    // Advancing only makes it due, so a second wait lets the pool thread run it.
    EXPECT_FALSE(core::RunLoop::main().runUntil([&] { return ran.load(); }, 0.1));
    advance(0.1);
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return ran.load(); }, 5.0));
}

TEST_F(RunLoopTest, SerialQueueRunsInOrderAndSyncWaits) {
    auto queue = DispatchQueue::makeSerial("test.serial");
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i) queue->async([&, i] { seen.push_back(i); });
    // Waits behind the hundred blocks queued before it. That is also what lets this thread read
    // the plain vector without a lock.
    queue->sync([] {});
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    bool nested = false;
    // The inner call comes from the queue's own block and has to run in place; waiting its turn
    // would block the queue on itself for ever.
    queue->sync([&] { queue->sync([&] { nested = true; }); });
    EXPECT_TRUE(nested);
}

// What waits for work off the main thread to be over reads this count: a block counts from the
// moment it is queued until it has returned, on the global pool and on serial queues alike.
TEST_F(RunLoopTest, WorkOffTheMainThreadCountsUntilItHasReturned) {
    // Other work may already be in flight, so the checks compare with this starting count rather
    // than with zero.
    const std::size_t before = DispatchQueue::workInFlight();
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    auto serial = DispatchQueue::makeSerial("test.counted");
    std::atomic<int> ran{0};
    serial->async([held, &ran] {
        held.wait();
        ++ran;
    });
    serial->async([&ran] { ++ran; });
    DispatchQueue::global().async([held, &ran] {
        held.wait();
        // Work it hands on counts before it stops counting itself.
        DispatchQueue::global().async([&ran] { ++ran; });
        ++ran;
    });
    // Three blocks count here: the serial one held by the promise, the one queued behind it, and
    // the one on the global pool.
    EXPECT_GE(DispatchQueue::workInFlight(), before + 3);
    std::atomic<bool> delayed{false};
    DispatchQueue::global().asyncAfter(1.0, [&delayed] { delayed = true; });
    EXPECT_GE(DispatchQueue::workInFlight(), before + 3) << "delayed work counts once it is due";
    release.set_value();
    // The four increments come from two serial blocks, the global block and the one it hands on.
    // The count is awaited as well, since a block raises ran shortly before it has returned.
    ASSERT_TRUE(
        core::RunLoop::main().runUntil([&] { return ran == 4 && DispatchQueue::workInFlight() <= before; }, 10));
    EXPECT_EQ(ran.load(), 4);
    EXPECT_FALSE(delayed.load());
    advance(1.0);
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return delayed && DispatchQueue::workInFlight() <= before; }, 10));
}

TEST_F(RunLoopTest, SerialQueueReleasedByItsOwnBlockEndsCleanly) {
    // An object that owns its queue, kept alive only by the block running on that queue.
    struct Owner {
        std::shared_ptr<DispatchQueue> queue = DispatchQueue::makeSerial("test.owned");
    };
    std::atomic<bool> ran{false};
    {
        auto owner = std::make_shared<Owner>();
        // The lambda is mutable so that it can reset its own copy of the pointer. The brace below
        // drops the test's copy.
        owner->queue->async([owner, &ran]() mutable {
            owner.reset(); // the last reference: the queue goes while its block runs
            ran = true;
        });
    }
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return ran.load(); }, 5));
}

TEST_F(RunLoopTest, TimersRepeatOnCadenceAndStopWithTheirOwner) {
    int ticks = 0;
    auto timer = core::Timer::scheduledTimer(1.0, true, [&](core::Timer&) { ++ticks; });
    advance(0.999);
    EXPECT_EQ(ticks, 0) << "first fire after one interval";
    // Together the two steps make 4.0 seconds, with ticks at 1, 2, 3 and 4.
    advance(3.001);
    EXPECT_EQ(ticks, 4);
    timer->invalidate();
    advance(5);
    EXPECT_EQ(ticks, 4);

    auto owner = std::make_shared<int>(0);
    int ownedTicks = 0;
    // Only a weak pointer is kept, so the run loop's hold on the timer is what keeps it alive, and
    // expiry shows that the hold has ended.
    std::weak_ptr<core::Timer> weakTimer =
        core::Timer::scheduledTimer(1.0, true, owner, [&](core::Timer&) { ++ownedTicks; });
    advance(2);
    EXPECT_EQ(ownedTicks, 2);
    owner.reset();
    advance(3);
    EXPECT_EQ(ownedTicks, 2);
    EXPECT_TRUE(weakTimer.expired()) << "the run loop lets go of a timer whose owner died";

    int once = 0;
    // The returned timer is dropped at once; the run loop alone keeps it until it fires.
    core::Timer::scheduledTimer(0.5, false, [&](core::Timer&) { ++once; });
    advance(5);
    EXPECT_EQ(once, 1);
}

TEST_F(RunLoopTest, DisplayLinkRunsAt60HzAndStopsWhenItsTargetDies) {
    auto target = std::make_shared<int>(0);
    int frames = 0;
    auto link = core::DisplayLink::make(target, [&](core::DisplayLink&) { ++frames; });
    link->addToRunLoop();
    // The small extra keeps rounding in sixty steps of 1/60 second from pushing the last frame
    // past the end.
    advance(1.0 + 1e-9);
    EXPECT_EQ(frames, 60);
    target.reset();
    advance(1.0);
    EXPECT_EQ(frames, 60);
    EXPECT_FALSE(link->isValid());
}

TEST_F(RunLoopTest, DefaultModeTimersWaitWhileTracking) {
    int plain = 0, common = 0;
    auto a = core::Timer::make(1.0, true, [&](core::Timer&) { ++plain; });
    auto b = core::Timer::make(1.0, true, [&](core::Timer&) { ++common; });
    // A timer scheduled with false waits while the loop is tracking, and one scheduled with true
    // keeps firing.
    a->schedule(false);
    b->schedule(true);
    core::RunLoop::main().setMode(core::RunLoop::Mode::Tracking);
    advance(3.0);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(common, 3);
    core::RunLoop::main().setMode(core::RunLoop::Mode::Default);
    drain();
    // The overdue timer fires once the mode is back. The check leaves open how many of its three
    // held-back ticks are made up.
    EXPECT_GE(plain, 1);
}

} // namespace
