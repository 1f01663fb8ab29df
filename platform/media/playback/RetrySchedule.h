#pragma once

// Internal to platform/media: the pauses of a pipeline that opens its source again after a break.
// A break is retried `retries` times, the first after `firstRetryDelay` seconds, each pause twice
// the one before, up to `longestRetryDelay`; a live playlist that holds nothing new yet is asked
// for again after half its target duration, without counting as an attempt, for as long as a stall
// may last (`liveStallSeconds`). Media coming in starts the count again.
//
// The worker's alone; it is told the time, and reads no clock of its own.

#include <chrono>
#include <optional>

#include "platform/media/playback/PlaybackLimits.h"

namespace media::detail {

class RetrySchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit RetrySchedule(const PlaybackLimits& limits) : limits_(limits) {}

    // Every attempt has been made.
    bool exhausted() const { return attempt_ >= limits_.retries; }
    // The pause before the next attempt, which it counts.
    double nextRetryDelay();
    // The pause before asking again a live playlist of `targetDuration` that held nothing new.
    double pollDelay(double targetDuration) const;
    // A live stream has nothing new at `now`: whether it has had nothing for longer than it may
    // (counted from the first time it had nothing since media last came).
    bool stalledTooLong(Clock::time_point now);
    // Media has come: the attempts and the stall count again from the next break.
    void mediaCame();

private:
    PlaybackLimits limits_;
    int attempt_ = 0;
    std::optional<Clock::time_point> stalledSince_;
};

} // namespace media::detail
