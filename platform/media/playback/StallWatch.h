#pragma once

// Internal to platform/media: the bound on a wait of the player that brings no media. While the
// player waits, what it waits for must be in flight; a wait that brings nothing for `stuckSeconds`
// past the playlist's target duration (the longest a live playlist may take to gain a segment) is
// stuck: the source is opened again, and the next such wait before the player plays again fails
// the pipeline. Media counts only once it goes half a second past what was read when the wait
// began (what the demuxer and decoder hand out last is no news).
//
// Guarded by the pipeline's lock; it is told the time, and reads no clock of its own.

#include <chrono>
#include <utility>

#include "platform/media/playback/PlaybackLimits.h"

namespace media::detail {

class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit StallWatch(const PlaybackLimits& limits) : limits_(limits) {}

    // The player waits for media (`readEnd`: how far media has been read), or no longer does;
    // whether that changed.
    bool setWaiting(bool waiting, Clock::time_point now, double readEnd);
    bool waiting() const { return waiting_; }
    // Reading starts again at `time` (a seek): media counts from there.
    void restartAt(double time) { readAtWait_ = time; }

    // The wait counts its bound from `now`: media came (a packet read, a seek served), or the
    // source has just been opened.
    void noteProgress(Clock::time_point now) { progressAt_ = now; }
    // Media up to `end` was queued or read: progress when it goes past what was read when the
    // wait began.
    void noteMedia(double end, Clock::time_point now);

    // When the wait in progress passes its bound.
    Clock::time_point deadline(double targetDuration) const;
    // The player's wait has brought nothing for longer than the bound (only while the guard is on).
    bool stuck(Clock::time_point now, double targetDuration) const;

    // The source has been opened again for a stuck wait; whether it had been already since the
    // player last played (then the wait fails).
    bool noteReopened() { return std::exchange(reopened_, true); }
    // The opening again (or a seek) brought what the player waited for.
    void clearReopened() { reopened_ = false; }

private:
    PlaybackLimits limits_;
    bool waiting_ = false;
    Clock::time_point waitingSince_;
    double readAtWait_ = 0; // how far media was read when the player began to wait
    Clock::time_point progressAt_;
    // Opened again after a wait that brought nothing, and the player has waited on since: media
    // that trickles in without ending the wait is no recovery.
    bool reopened_ = false;
};

} // namespace media::detail
