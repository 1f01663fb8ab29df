#pragma once

// Internal to platform/media: where the input's time stamps lie on a pipeline's playback timeline.
//
// Playback time 0 is where the media starts: the input's first time stamp (its origin), or, for a
// part of a recorded playlist read a part at a time, where that part starts. A live stream opened
// again is rebased instead: its first time stamp becomes where what was queued ends. A live
// stream whose time stamps start again or leap (a broadcast that dropped and came back: a
// discontinuity) goes on in one timeline, the new part following on from where what was read
// ends. A seek's target is clamped to where the streams in use start, and a seek of a playlist
// that lands after its target (the segment FFmpeg chose by lengths its playlist understates) goes
// further back.
//
// It is the worker's alone.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

struct AVPacket;
struct AVRational;

namespace media::detail {

class PlaybackTimeline {
public:
    enum class Track { video, audio };

    // An input has been opened: the time stamp (in seconds) at playback time 0 is `origin`, and its
    // streams start on one timeline.
    void startInput(double origin);
    double origin() const { return origin_; }
    // Puts playback time 0 back where it was before an opening (an input opened again at another
    // segment of the same timeline).
    void setOrigin(double origin) { origin_ = origin; }
    // The playback time of a time stamp.
    double playbackTime(std::int64_t stamp, AVRational base) const;

    // After opening a live stream again: its first time stamp (rebaseOn) becomes `time`.
    void rebaseAt(double time) { rebaseTo_ = time; }
    void rebaseOn(const AVPacket& packet, AVRational base);

    // A live stream's packet of `track`: moved onto the timeline that the ones before it are on.
    // Whether its track has moved to a new timeline with it (the stream started again).
    bool follow(Track track, AVPacket& packet, AVRational base, double frameDuration);

    // The demuxer's time stamp (AV_TIME_BASE units) for playback time `time`, clamped to where the
    // streams in use start (`streamStarts`, seconds; none where unknown).
    std::int64_t inputTimestamp(double time, std::initializer_list<std::optional<double>> streamStarts) const;

    // A seek of a playlist to `target`: its first packet shows whether it landed (seekMissed).
    void landSeek(double target) { seekLanding_ = std::pair{target, 0}; }
    bool landingSeek() const { return seekLanding_.has_value(); }
    // A seek that went past its target: the target, where it went on, and where the input goes
    // back to.
    struct Missed {
        double target = 0;
        double landedAt = 0;
        double from = 0;
    };
    // The first packet of the placing stream (`base`, `frameDuration`) after the seek: none when it
    // lies at or before the target (the seek has landed).
    std::optional<Missed> seekMissed(const AVPacket& packet, AVRational base, double frameDuration,
                                     double targetDuration);

private:
    // Where one stream's packets lie: what they are moved by (in its time base), on which timeline,
    // and where its last packet read lies and ends (seconds).
    struct StreamTimeline {
        std::int64_t shift = 0;
        int timeline = 0;
        std::optional<double> lastRead;
        double readEnd = 0;
    };

    double origin_ = 0;
    std::optional<double> rebaseTo_;
    // The live stream's timelines since it was opened, the newest one's moved by timelineShift_
    // seconds.
    int timeline_ = 0;
    double timelineShift_ = 0;
    std::array<StreamTimeline, 2> streams_;
    // The last seek of a playlist, until the first packet that places it is read: its target and
    // how often the input has been moved further back for it.
    std::optional<std::pair<double, int>> seekLanding_;
};

} // namespace media::detail
