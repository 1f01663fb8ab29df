// The bound on a wait of the player that brings no media, told the time by the test.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/media/playback/StallWatch.h"

namespace stallwatch {

using media::detail::PlaybackLimits;
using media::detail::StallWatch;
using Clock = StallWatch::Clock;

const Clock::time_point start{std::chrono::hours(1)};
Clock::time_point at(double seconds) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

TEST(StallWatchTest, AWaitIsStuckOnlyOnceItHasBroughtNoNewMediaPastItsBound) {
    // The bound: stuckSeconds (10) past the playlist's target duration (2), from when the wait
    // began or from the last progress, whichever is later. Media counts only half a second past
    // what was read when the wait began.
    StallWatch watch(PlaybackLimits{});
    watch.noteProgress(at(0)); // opened
    ASSERT_TRUE(watch.setWaiting(true, at(5), 20));
    EXPECT_FALSE(watch.setWaiting(true, at(6), 30)) << "already waiting";
    EXPECT_FALSE(watch.stuck(at(16.9), 2));
    EXPECT_TRUE(watch.stuck(at(17), 2));
    watch.noteMedia(20.5, at(10)); // what the demuxer and decoder hand out last
    EXPECT_TRUE(watch.stuck(at(17), 2));
    watch.noteMedia(20.6, at(10));
    EXPECT_FALSE(watch.stuck(at(21.9), 2));
    EXPECT_TRUE(watch.stuck(at(22), 2));
    EXPECT_EQ(watch.deadline(2), at(22));
    // A seek reads from its target: media counts from there.
    watch.restartAt(3);
    watch.noteMedia(3.6, at(20));
    EXPECT_EQ(watch.deadline(2), at(32));
    // No wait, no bound; nor without the guard.
    watch.setWaiting(false, at(40), 0);
    EXPECT_FALSE(watch.stuck(at(100), 2));
    PlaybackLimits off;
    off.resolveSelfWaits = false;
    StallWatch unguarded(off);
    unguarded.setWaiting(true, at(0), 0);
    EXPECT_FALSE(unguarded.stuck(at(100), 0));
}

TEST(StallWatchTest, ASecondOpeningAgainFailsUnlessThePlayerPlayedMeanwhile) {
    StallWatch watch(PlaybackLimits{});
    watch.setWaiting(true, at(0), 0);
    EXPECT_FALSE(watch.noteReopened());
    EXPECT_TRUE(watch.noteReopened()) << "media that trickles in without ending the wait is no recovery";
    // The wait ended: the opening again brought what the player waited for.
    watch.setWaiting(false, at(1), 0);
    watch.setWaiting(true, at(2), 0);
    EXPECT_FALSE(watch.noteReopened());
    // As does a seek.
    watch.clearReopened();
    EXPECT_FALSE(watch.noteReopened());
}

} // namespace stallwatch
