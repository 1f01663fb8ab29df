// The pauses of a pipeline that opens its source again, told the time by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/media/playback/RetrySchedule.h"

namespace retryschedule {

using media::detail::PlaybackLimits;
using media::detail::RetrySchedule;
using Clock = RetrySchedule::Clock;

Clock::time_point at(double seconds) {
    return Clock::time_point{std::chrono::hours(1)} +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

TEST(RetryScheduleTest, ABreakIsRetriedAfterPausesThatDoubleUntilTheAttemptsAreSpent) {
    RetrySchedule schedule(PlaybackLimits{});
    std::vector<double> delays;
    while (!schedule.exhausted()) delays.push_back(schedule.nextRetryDelay());
    EXPECT_EQ(delays, (std::vector<double>{0.5, 1, 2, 4, 8}));
    // Media came: the next break has every attempt again.
    schedule.mediaCame();
    EXPECT_FALSE(schedule.exhausted());
    EXPECT_DOUBLE_EQ(schedule.nextRetryDelay(), 0.5);

    PlaybackLimits longer;
    longer.retries = 8;
    RetrySchedule capped(longer);
    for (int i = 0; i < 5; ++i) capped.nextRetryDelay();
    EXPECT_DOUBLE_EQ(capped.nextRetryDelay(), 8) << "no pause longer than the longest";
}

TEST(RetryScheduleTest, ALivePlaylistWithNothingNewIsAskedAgainForAsLongAsAStallMayLast) {
    RetrySchedule schedule(PlaybackLimits{});
    // After half its target duration, within the first and the longest pause.
    EXPECT_DOUBLE_EQ(schedule.pollDelay(0), 0.5);
    EXPECT_DOUBLE_EQ(schedule.pollDelay(4), 2);
    EXPECT_DOUBLE_EQ(schedule.pollDelay(30), 8);
    // A stall counts from the first time nothing was new, for liveStallSeconds (60).
    EXPECT_FALSE(schedule.stalledTooLong(at(100)));
    EXPECT_FALSE(schedule.stalledTooLong(at(160)));
    EXPECT_TRUE(schedule.stalledTooLong(at(160.5)));
    schedule.mediaCame();
    EXPECT_FALSE(schedule.stalledTooLong(at(200)));
    EXPECT_FALSE(schedule.stalledTooLong(at(259)));
    EXPECT_FALSE(schedule.exhausted()) << "asking again is no attempt";
}

} // namespace retryschedule
