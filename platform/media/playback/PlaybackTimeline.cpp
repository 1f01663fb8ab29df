#include "platform/media/playback/PlaybackTimeline.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

#include <algorithm>
#include <cmath>

#include "platform/media/playback/PlaybackTime.h"

namespace media::detail {

namespace {

// In a live stream, time stamps of one stream that go back by more than this, or jump ahead by
// more than the other, start a new timeline (a broadcast that came back under the same address:
// its encoder started again from zero).
constexpr double timelineBackSeconds = 0.5;
constexpr double timelineAheadSeconds = 10;
// Time stamps ahead of all that was read (every stream's) by more than this are a hole in a live
// stream (segments passed over: expired, refused, too slow), closed as a new timeline is.
constexpr double holeSeconds = 0.5;
// A seek that keeps landing after its target goes back from the target this many times, then from
// the start.
constexpr int attemptsBeforeTheStart = 3;

} // namespace

void PlaybackTimeline::startInput(double origin) {
    origin_ = origin;
    timeline_ = 0;
    timelineShift_ = 0;
    streams_ = {};
}

double PlaybackTimeline::playbackTime(std::int64_t stamp, AVRational base) const {
    return streamSeconds(stamp, base) - origin_;
}

void PlaybackTimeline::rebaseOn(const AVPacket& packet, AVRational base) {
    // After opening a live stream again, its first time stamp becomes where the queues end.
    if (!rebaseTo_) return;
    const std::int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE) return;
    origin_ = streamSeconds(stamp, base) - *rebaseTo_;
    rebaseTo_.reset();
}

bool PlaybackTimeline::follow(Track track, AVPacket& packet, AVRational base, double frameDuration) {
    // A live stream's time stamps may start again (or leap) where the broadcast broke off and came
    // back: its playlist marks a discontinuity, and the encoder counts from zero again; or they leap
    // ahead over a hole, segments passed over (expired from a window that shrank, refused, too slow
    // to wait for), where the last picture would stand while the clock ran. Each stream
    // that does so goes on from where what was read of the stream ends, so that playback plays on
    // from the new broadcast's first picture instead of waiting for the old times to come round.
    // The first stream to change timelines places the new one; the others follow it by the same
    // amount, keeping their times to one another.
    StreamTimeline& stream = streams_[track == Track::video ? 0 : 1];
    const std::int64_t stamp = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    if (stamp == AV_NOPTS_VALUE) return false;
    double time = streamSeconds(stamp + stream.shift, base);
    bool moved = false;
    double end = 0;
    for (const StreamTimeline& other : streams_) end = std::max(end, other.readEnd);
    // A hole: the first stream past it is ahead of everything read, and another follows it past
    // its own end. (A stream whose own media stops for a while, the others going on, is no hole.)
    const bool hole = stream.timeline == timeline_ ? time > end + holeSeconds
                                                   : time > stream.readEnd + holeSeconds;
    if (stream.lastRead &&
        (time < *stream.lastRead - timelineBackSeconds || time > *stream.lastRead + timelineAheadSeconds || hole)) {
        if (stream.timeline == timeline_) {
            timelineShift_ += end - time;
            ++timeline_;
        }
        stream.shift = std::llround(timelineShift_ / av_q2d(base));
        stream.timeline = timeline_;
        time = streamSeconds(stamp + stream.shift, base);
        moved = true;
    }
    if (stream.shift != 0) {
        if (packet.pts != AV_NOPTS_VALUE) packet.pts += stream.shift;
        if (packet.dts != AV_NOPTS_VALUE) packet.dts += stream.shift;
    }
    const double duration = packet.duration > 0 ? streamSeconds(packet.duration, base) : frameDuration;
    stream.lastRead = time;
    stream.readEnd = std::max(stream.readEnd, time + duration);
    return moved;
}

std::int64_t PlaybackTimeline::inputTimestamp(double time,
                                              std::initializer_list<std::optional<double>> streamStarts) const {
    // Not before the first time stamp of a stream in use: FFmpeg's HLS reader refuses a target
    // before the first packet it read (sound that starts before the pictures, as ffmpeg's HLS
    // muxer writes pictures without B-frames).
    auto stamp = static_cast<std::int64_t>(std::llround((time + origin_) * AV_TIME_BASE));
    for (const auto& start : streamStarts) {
        if (!start) continue;
        stamp = std::max(stamp, static_cast<std::int64_t>(std::ceil(*start * AV_TIME_BASE)));
    }
    return stamp;
}

std::optional<PlaybackTimeline::Missed> PlaybackTimeline::seekMissed(const AVPacket& packet, AVRational base,
                                                                     double frameDuration, double targetDuration) {
    // FFmpeg's reader of a playlist goes to the segment that holds the target by the lengths the
    // playlist states: where they understate the media, that segment starts after the target, and
    // its first picture would stand for a time it does not show. The input is moved back by as
    // far as it went past, and a target duration more each time, until the first picture read is
    // at or before the target (a few times at most; then from the start).
    const auto [target, attempts] = *seekLanding_;
    const std::int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    const double time = stamp == AV_NOPTS_VALUE ? target : playbackTime(stamp, base);
    if (time <= target + frameDuration / 2 + timeEpsilon) {
        seekLanding_.reset();
        return std::nullopt;
    }
    const double back = (time - target) + (attempts + 1) * std::max(1.0, targetDuration);
    const double from = attempts < attemptsBeforeTheStart ? std::max(0.0, target - back) : 0.0;
    seekLanding_ = std::pair{target, attempts + 1};
    if (from <= timeEpsilon) seekLanding_.reset(); // the start holds it
    return Missed{target, time, from};
}

} // namespace media::detail
