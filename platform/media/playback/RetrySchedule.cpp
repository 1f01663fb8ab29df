#include "platform/media/playback/RetrySchedule.h"

#include <algorithm>
#include <cmath>

namespace media::detail {

double RetrySchedule::nextRetryDelay() {
    const double delay = std::min(limits_.longestRetryDelay, limits_.firstRetryDelay * std::pow(2.0, attempt_));
    ++attempt_;
    return delay;
}

double RetrySchedule::pollDelay(double targetDuration) const {
    // As FFmpeg asks a live playlist again that had nothing new: after half its target duration.
    return std::clamp(targetDuration / 2, limits_.firstRetryDelay, limits_.longestRetryDelay);
}

bool RetrySchedule::stalledTooLong(Clock::time_point now) {
    if (!stalledSince_) stalledSince_ = now;
    return now - *stalledSince_ > std::chrono::duration<double>(limits_.liveStallSeconds);
}

void RetrySchedule::mediaCame() {
    attempt_ = 0;
    stalledSince_.reset();
}

} // namespace media::detail
