#pragma once

// Internal to platform/media: what a pipeline holds ahead of the playback time, and how far ahead
// it reads and decodes.
//
// Pictures are held in two forms: the source's compressed packets read ahead (in decoding order),
// and decoded pictures, as the decoder gives them (4:2:0, a byte and a half a pixel) until the
// converter has converted them for display (BGRA, four bytes). Sound is held decoded. What is read
// ahead is kept in time: each track that holds the others back is read `forwardSeconds` ahead of
// the playback time (a live stream as far as its cushion), up to four times that for a track that
// lags, and pictures are decoded as far ahead, within a ceiling in bytes that only very large
// pictures meet (one always fits).
//
// A track holds the others back only while it goes on: it is in the part being read (a part of
// sound alone has no pictures), and what was read of it lies no further behind what was read of
// the other than a track may lag in the mux; once the input has been read to its end, a track
// whose end lies behind the other's (by more than what the demuxer hands out last) has stopped.
//
// Guarded by the pipeline's lock: every call is made holding it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/media/VideoFrame.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/DecodedAudio.h"
#include "platform/media/playback/PlaybackLimits.h"

namespace media::detail {

class DecodeQueues {
public:
    // One decoded picture: as the decoder gave it, until it is converted for display.
    struct Picture {
        std::uint64_t number = 0;
        double time = 0;
        ffmpeg::FramePtr decoded;
        VideoFramePtr shown;
        std::size_t bytes = 0;
        bool unconvertible = false;
        // The decoder's picture at `time`, sharing its buffers; none for a picture of no size, or
        // when it cannot be kept.
        static std::optional<Picture> of(const AVFrame& frame, double time);
    };

    explicit DecodeQueues(const PlaybackLimits& limits) : limits_(limits) {}

    // The tracks of the input being read (a part may hold fewer than the media); the media has
    // them from then on.
    void useTracks(bool video, bool audio);
    bool hasVideo() const { return hasVideo_; }
    bool hasAudio() const { return hasAudio_; }
    bool videoInUse() const { return videoInUse_; }
    bool audioInUse() const { return audioInUse_; }
    // A part follows on with tracks of its own: a track the part before did not have takes up
    // where the part starts, not where the track last ended.
    void joinPart(double start, bool video, bool audio);
    // The input being read has been read to its end: every track's end is known.
    void setReadToEnd(bool readToEnd) { readToEnd_ = readToEnd; }
    // Whether each track holds the others back (see the top of this file).
    std::pair<bool, bool> tracksHoldingBack() const;

    // Media without a duration (live) reads as far ahead as its cushion, when that is further than
    // the look-ahead: what a live stream that ran dry holds before it plays on.
    void setLive(bool live) { live_ = live; }
    void setLiveCushion(double seconds) { liveCushion_ = seconds; }
    // The longest target duration of the playlists read (0 for media that is no playlist).
    void noteTargetDuration(double seconds);
    double targetDuration() const { return targetDuration_; }
    void setPlaybackTime(double time) { playbackTime_ = time; }
    double playbackTime() const { return playbackTime_; }

    // Pictures: queued as decoded, `end` where the picture ends.
    void pushPicture(Picture picture, double end);
    // The latest picture due at `time`, the earlier ones dropped.
    std::optional<Picture> takePicture(double time);
    std::optional<double> nextPictureTime() const;
    bool holdsPictures() const { return !video_.empty(); }
    // Another picture may be decoded: up to the look-ahead, under the ceiling in bytes.
    bool pictureRoom() const;
    bool picturesAtCeiling() const { return videoBytes_ >= limits_.videoBytes; }

    // The converter's side: the first picture it should convert (one of the first
    // `convertedPictures`, none being converted already), and the picture it converted.
    Picture* pictureToConvert();
    void setConverting(std::optional<std::uint64_t> number) { converting_ = number; }
    // A picture converted (null: it could not be): kept converted only, its decoded form let go.
    void pictureConverted(std::uint64_t number, VideoFramePtr shown);

    // Sound, queued in order.
    void pushSound(DecodedAudio chunk);
    // Sound that starts before `time`, in order.
    std::vector<DecodedAudio> takeSound(double time);
    std::optional<double> nextSoundTime() const;

    // Compressed pictures read and not yet decoded; `end`: where the picture ends, when known.
    void keepPacket(ffmpeg::PacketPtr packet, std::optional<double> end);
    ffmpeg::PacketPtr takePacket();
    bool packetsWaiting() const { return !packets_.empty(); }
    bool packetsAtCeiling() const { return packetBytes_ >= limits_.packetBytes; }
    // What is read and not decoded goes (to be read again): pictures are read up to where the
    // decoded ones end.
    void dropPackets();

    double videoEnd() const { return videoEnd_; }
    double audioEnd() const { return audioEnd_; }
    // The furthest anything has been read.
    double readEnd() const;
    // The playback time up to which pictures and sound are decoded and queued.
    double bufferedEnd() const;
    // The playback time up to which pictures and sound are read (pictures may still wait to be
    // decoded); at least bufferedEnd().
    double loadedEnd() const;
    // Read far enough ahead: every track that holds the others back has the look-ahead (a live
    // stream its cushion), or one has four times it, or the packets read fill their ceiling.
    bool full() const;
    // A live stream that ran dry holds its cushion read ahead of `time`, or all that is read
    // ahead, or the rest of the stream.
    bool holdsLiveCushion(double time) const;

    // The worker has nothing to do and rests from the playback time now; it works again.
    void rest();
    void work() { restingSince_.reset(); }
    // Whether a change of the playback time or of what is queued should wake the worker: it does
    // not rest, or playback has gone on by the refill since it began to, or what is decoded ahead
    // runs under half the look-ahead (see PlaybackLimits::refillSeconds).
    bool refillDue() const;

    // Everything is decoded and queued.
    void markEnded() { ended_ = true; }
    bool ended() const { return ended_; }
    // Drops what is queued, so that decoding starts again at `time`.
    void startOver(double time);

private:
    double trackStopSeconds() const;

    PlaybackLimits limits_;
    bool hasVideo_ = false;
    bool hasAudio_ = false;
    bool videoInUse_ = false;
    bool audioInUse_ = false;
    bool readToEnd_ = false;
    bool ended_ = false;
    bool live_ = true; // no duration known (yet)
    double liveCushion_ = 0;
    double targetDuration_ = 0;
    double playbackTime_ = 0;
    std::optional<double> restingSince_; // the playback time when the worker began to rest
    std::deque<Picture> video_;
    std::size_t videoBytes_ = 0;
    std::uint64_t nextPictureNumber_ = 0;
    std::optional<std::uint64_t> converting_; // the picture the converter converts now
    double videoEnd_ = 0;                     // end of the last queued picture
    double videoLoadedEnd_ = 0;               // end of the last picture read, decoded or not
    std::deque<ffmpeg::PacketPtr> packets_;
    std::size_t packetBytes_ = 0;
    std::deque<DecodedAudio> audio_;
    double audioEnd_ = 0;
};

} // namespace media::detail
