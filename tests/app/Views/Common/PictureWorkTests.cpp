/*
 * Checks how background picture work hands its result back. Work runs off the main thread, its
 * result waits on the main queue until that is drained, and it is delivered only if the owner is
 * still alive. A held queue keeps work from starting, which fixes the order of events that would
 * otherwise be a race.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "Views/Common/PictureWork.h"
#include "support/HeldPictureQueue.h"
#include "support/ManualClockTest.h"
#include "support/QuietWait.h"

namespace {

class PictureWorkTest : public testsupport::ManualClockTest {};

TEST_F(PictureWorkTest, TheResultComesBackToTheMainQueueOnceWhileItsOwnerLives) {
    const std::thread::id mainThread = std::this_thread::get_id();
    auto owner = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    std::thread::id workedOn;
    int delivered = 0;
    {
        // Declared in an inner block so that it ends before the last check, which expects the
        // global queue to be in use again.
        testsupport::HeldPictureQueue held;
        PictureWork::run(
            owner,
            [&] {
                workedOn = std::this_thread::get_id();
                return 42;
            },
            [&](int result) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                delivered += result;
            });
        PictureWork::run(
            gone, [] { return 1; }, [&](int) { ADD_FAILURE() << "its owner is gone"; });
        // The owner goes after its work is queued but before that work can start. This relies on
        // run not keeping its owner alive.
        gone.reset();
        drain();
        EXPECT_EQ(delivered, 0) << "nothing before the work has run";
        ASSERT_TRUE(held.finish());
    }
    // The work is done by now, but its result reaches the handler only through this drain.
    drain();
    EXPECT_EQ(delivered, 42);
    EXPECT_NE(workedOn, mainThread);
    EXPECT_EQ(&PictureWork::queue(), &core::DispatchQueue::global());
}

// Held picture work is held on purpose: the wait for quiet does not wait for it, and once let go
// it waits until the work is done and its result handled.
TEST_F(PictureWorkTest, TheQuietWaitPassesHeldWorkAndWaitsForItOnceLetGo) {
    auto owner = std::make_shared<int>(0);
    int delivered = 0;
    testsupport::HeldPictureQueue held;
    PictureWork::run(
        owner, [] { return 7; }, [&](int result) { delivered += result; });
    PictureWork::run(
        owner, [] { return 5; }, [&](int result) { delivered += result; });
    EXPECT_EQ(testsupport::HeldPictureQueue::heldWork(), 3u) << "the waiting block and the two behind it";
    // Succeeds although three blocks are still held, and nothing has been delivered.
    ASSERT_TRUE(testsupport::waitUntilQuiet(nullptr));
    EXPECT_EQ(delivered, 0);
    held.release();
    EXPECT_EQ(testsupport::HeldPictureQueue::heldWork(), 0u);
    ASSERT_TRUE(testsupport::waitUntilQuiet(nullptr));
    // Both results have arrived: 7 + 5.
    EXPECT_EQ(delivered, 12);
}

} // namespace
