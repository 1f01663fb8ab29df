/*
 * Times each wait of the player: setWaiting marks its start and how far media was read, progress
 * moves the bound on, and stuck compares the caller's time with it.
 */
#include "platform/media/playback/StallWatch.h"

#include <algorithm>

#include "platform/media/playback/PlaybackTime.h"

namespace media::detail {

bool StallWatch::setWaiting(bool waiting, Clock::time_point now, double readEnd) {
    if (waiting == waiting_) return false;
    waiting_ = waiting;
    if (waiting) {
        waitingSince_ = now;
        readAtWait_ = readEnd;
    } else {
        reopened_ = false; // the opening again brought what the player waited for
    }
    return true;
}

void StallWatch::noteMedia(double end, Clock::time_point now) {
    if (end > readAtWait_ + readTailSeconds) noteProgress(now);
}

// The later of the two starts counts: a wait begun at 10 s, progress at 12 s, a target of 6 s and
// stuckSeconds of 10 give 28 s.
StallWatch::Clock::time_point StallWatch::deadline(double targetDuration) const {
    const auto bound = std::chrono::duration<double>(targetDuration + limits_.stuckSeconds);
    return std::max(waitingSince_, progressAt_) + std::chrono::duration_cast<Clock::duration>(bound);
}

bool StallWatch::stuck(Clock::time_point now, double targetDuration) const {
    return limits_.resolveSelfWaits && waiting_ && now >= deadline(targetDuration);
}

} // namespace media::detail
