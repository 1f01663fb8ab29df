#pragma once

// Internal to platform/media: the worker behind a player item. It opens the source, demuxes and
// decodes on its own thread into bounded queues of pictures and sound, which the main thread takes
// from as the playback time reaches them.
//
// It is built of parts, each a class of its own in this folder, which the pipeline wires together
// on its worker thread (the main thread's calls read the queues under the pipeline's lock):
//
// - InputLoader opens the source with FFmpeg and stands between FFmpeg and all it opens and reads:
//   the addresses allowed, the bounds on requests and time, the playlists read whole first, the
//   notes of what failed; FFmpeg's interrupt check asks the pipeline too.
// - PlaylistTracker knows the media playlists read and each segment's identity, and says what
//   FFmpeg reads in a playlist's place: a live stream opened again after its last segment read,
//   a playlist numbered again, a recorded playlist a part at a time.
// - PlaybackTimeline places the input's time stamps on the playback timeline: the origin, a live
//   stream rebased after an opening again or starting its time stamps again, a seek's clamp and
//   its landing.
// - StreamDecoder decodes one stream (its setup, seeks' cuts, sound resampled) into the pipeline.
// - DecodeQueues holds what is read and decoded ahead (compressed pictures, decoded pictures,
//   sound) and says how far to read and decode; PictureConverter converts its first pictures for
//   display on a thread of its own.
// - StallWatch bounds a wait of the player that brings no media; RetrySchedule paces the openings
//   again after a break.
//
// The pipeline itself runs the worker's loop (what to do next: read, decode, finish the input,
// open again, fail at a gap), opens, recovers and seeks by way of the parts, and keeps the phase,
// the error and the seeks for the main thread.
//
// What is read ahead of the playback time is held in two forms: sound decoded, and pictures as
// the source's compressed packets, decoded as far ahead in time as the look-ahead reaches, within
// a ceiling in bytes that only very large pictures meet. So a large picture never holds up
// reading: the look-ahead is kept in time whatever the picture size, and sound muxed later than
// the pictures it goes with is still read. Decoded pictures are kept as the decoder gives them
// (4:2:0, a byte and a half a pixel) and converted for display (BGRA, four bytes) only a few ahead
// of the playback time, on a thread of their own (the converter), so that a picture is ready when
// its time comes however long decoding or reading holds up the worker; while no screen looks at
// the pictures, they are converted only if and when one does. Neither thread wakes for
// every move of the playback time: the worker, once it has read and decoded all it may, rests until
// playback has used a little of it (PlaybackLimits::refillSeconds) and then reads and decodes in a
// burst; the converter sleeps until one of the first pictures waits to be converted.
//
// A source read from the network that breaks off (a segment or playlist that cannot be opened, a
// read that fails, an end before the known duration) is not taken as its end: the worker keeps
// what it has queued, opens the source again after a pause that doubles each time, and goes on
// from where its queues end. A live stream goes on after the last segment it read, or from its
// newest part when that one has left the playlist, never reading a segment twice; while its
// playlist holds nothing new it is asked for again, for as long as a stall may last. Only when every
// attempt fails does the pipeline fail. Every open and read is bounded in time and in count. A live
// stream whose time stamps start again or leap (a broadcast that dropped and came back: a
// discontinuity), or leap over a hole (segments passed over), goes on in one timeline, the new part
// following on from where what was read ends: no picture stands while the clock runs through a
// hole. Before a live stream is opened again, what was read of it is decoded. A live playlist
// whose packager numbers its segments again (from 0 after it started again, or further on, or in
// another folder reusing the names it listed) is handed to FFmpeg numbered on from the segments
// read, and a live segment that has left its server (404) is passed over as read. A playlist is
// known by the address first asked for, whatever a redirect led to, and a segment by its name where
// that tells the playlist's segments apart, not by a signature in its address that changes with
// every answer (as CDNs sign them), and by the address its playlist gives it, whether FFmpeg reads
// it decrypted or from where its server redirects.
//
// Pictures are shown upright as their display matrix says (a phone's video), and a video whose
// pictures cannot be decoded fails saying so, rather than playing its sound alone.
//
// A complete (recorded) playlist with discontinuities is handed to FFmpeg one part at a time, each
// as a playlist of its own, placed on the playlist's timeline where its part starts: FFmpeg then
// never meets a discontinuity, and seeks within a part as it does in any recording. A seek in a
// recorded playlist of fragmented MPEG-4 segments, where FFmpeg's reader finds nothing after a
// seek, opens the playlist again from the segment that holds the target. A seek that lands after
// its target (the segment FFmpeg chose by lengths its playlist understates) goes further back, and
// a seek stops the read of a recorded playlist in progress, however slowly its segment comes.
//
// A progressive file that can only be read by seeking (its index at its end) from a server that
// cannot seek fails at once, while it is opened, saying so, instead of being asked for again and
// again; a seek back in a file from such a server reads it again from its start. Media that proves
// longer or shorter than its playlist states has the duration it proves (info()). A segment is
// opened once the one before it has been read, never while it is.
//
// A part of a recorded playlist may hold other tracks than the part before it (sound alone, pictures
// whose sound has gone), and a track may stop in the middle of a part: a track that has stopped
// holds the others back no longer (bufferedEnd, loadedEnd), nor does one that ends before the
// others once the input has been read to its end. A segment of a recorded playlist that its server
// cannot find stops reading there: what comes before it plays, and the pipeline fails once the
// player comes to it, saying a part of the video is missing.
//
// The player never waits for the pipeline without end. While the player waits (setWaiting), what
// it waits for must be in flight: a read, a decode, a reload or a retry. The worker keeps it so
// (PlaybackLimits::resolveSelfWaits): it decodes the pictures read ahead while a read of its own
// waits (a live playlist asked for again until it gains a segment, a slow segment), so that
// playback never waits for pictures already read; when it has nothing to do of its own while the
// player waits, it decodes past its look-ahead (or reads past its read-ahead), so that the end of
// what was read can be handled (a live stream opened again); and a wait that brings nothing for
// `stuckSeconds` past the playlist's target duration (the longest a live playlist may take to gain
// a segment) opens the source again, and the next such wait before the player plays again fails
// the pipeline, saying that no media came (for a live stream, the bound is two target durations
// past `stuckSeconds`, so that a broadcast of long segments that stops for a while plays on).
// Media counts only once it goes half a second past what was read when the wait began (what the
// demuxer and decoder hand out last is no news). A stalled live playlist asked for again is the
// opening again: the second wait past the bound fails it, as does its own bound
// (liveStallSeconds), whichever comes first. Waits with bounds of their own are
// left to them: the pauses between retries, opening (openSeconds).
//
// Releasing a pipeline (PipelineRelease, in PlayerItem.h) stops its thread and its network without
// waiting for either: what is left is joined on a thread of its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/VideoFrame.h"
#include "platform/media/playback/DecodeQueues.h"
#include "platform/media/playback/DecodedAudio.h"
#include "platform/media/playback/InputLoader.h"
#include "platform/media/playback/PictureConverter.h"
#include "platform/media/playback/PlaybackLimits.h"
#include "platform/media/playback/PlaybackSource.h"
#include "platform/media/playback/PlaybackTimeline.h"
#include "platform/media/playback/PlaylistTracker.h"
#include "platform/media/playback/RetrySchedule.h"
#include "platform/media/playback/StallWatch.h"
#include "platform/media/playback/StreamDecoder.h"

struct AVPacket;

namespace media::detail {

class PlaybackPipeline final : private InputLoader::Owner, private StreamDecoder::Sink {
public:
    static constexpr int sampleRate = DecodedAudio::sampleRate;
    static constexpr int channels = DecodedAudio::channels;

    enum class Phase { Opening, Ready, Failed };

    struct Info {
        std::optional<double> duration; // none for live streams
        bool hasVideo = false;
        bool hasAudio = false;
        int width = 0;
        int height = 0;
    };

    // `wake` is called on the worker thread whenever there is news for the main thread (opened,
    // failed, ended, a seek served, or new data after requestWake()); it must only post.
    PlaybackPipeline(PlaybackSource source, std::function<void()> wake, PlaybackLimits limits = {});
    // Waits for the worker: release through PipelineRelease instead, which never waits.
    ~PlaybackPipeline();
    PlaybackPipeline(const PlaybackPipeline&) = delete;
    PlaybackPipeline& operator=(const PlaybackPipeline&) = delete;

    Phase phase() const;
    std::string error() const;
    Info info() const;
    // Everything is decoded and queued (the source has no more).
    bool reachedEnd() const;
    // The playback time up to which pictures and sound are decoded and queued.
    double bufferedEnd() const;
    // The playback time up to which pictures and sound are read (pictures may still wait to be
    // decoded); at least bufferedEnd().
    double loadedEnd() const;
    // The last seek request whose first frames are queued.
    std::uint64_t servedSeek() const;

    // The latest picture due at `time` (earlier ones are dropped); null when none is due.
    VideoFramePtr takeVideo(double time);
    std::optional<double> nextVideoTime() const;
    // Sound that starts before `time`, in order.
    std::vector<DecodedAudio> takeAudio(double time);
    std::optional<double> nextAudioTime() const;
    // Where playback is, so the worker keeps only `forwardSeconds` ahead of it.
    void setPlaybackTime(double time);
    // Asks for one wake when more data has been queued.
    void requestWake();
    // The player waits for media (to play on, or for a seek), or no longer does.
    void setWaiting(bool waiting);
    // Whether a live stream that ran dry has enough read ahead of `time` to play on without
    // waiting again at once: the cushion a live start has (its newest three segments, or its
    // longest segment and a few seconds more where that is less), or all that the worker reads
    // ahead, or the rest of the stream.
    bool holdsLiveCushion(double time) const;
    // Waits (real time, at most `timeoutSeconds`) until the source failed, or is open, done with
    // any seek, and has `seconds` decoded ahead or all of it read. Whether it is playable then.
    bool waitUntilPlayable(double seconds, double timeoutSeconds);
    // Drops the queues and restarts decoding at `time` (on-demand sources). servedSeek() becomes
    // `generation` once the first frames at that time are queued.
    void seek(double time, std::uint64_t generation);

    // Asks the worker to stop: its network calls give up at their next check.
    void stop();
    // The worker and the converter have stopped.
    bool finished() const { return finished_.load() && converter_.done(); }

private:
    // What the worker does next. Reopen: the player's wait brought nothing within the bound.
    // FailAtGap: playback has come to a missing segment.
    enum class Work { Read, Decode, FinishInput, Reopen, FailAtGap };

    // ---- The worker's loop
    void run();
    void readLoop();
    // The worker's next step, once there is one (seeks are served meanwhile); none to stop.
    std::optional<Work> waitForWork();
    // The step that ends a wait of the player with nothing in flight; none when it has none.
    std::optional<Work> selfWaitWorkLocked();
    // The player's wait has brought nothing for longer than the bound (StallWatch).
    bool stuckLocked(std::chrono::steady_clock::time_point now) const;
    // How long past PlaybackLimits::stuckSeconds a wait may bring nothing: the playlist's target
    // duration, a few of them for a live stream.
    double waitAllowanceLocked() const;
    // Decodes the pictures read ahead while a read waits (called from the read's interrupt check).
    void decodeWhileReading();

    // ---- Opening, and opening again
    bool open();
    // Opens the input and its decoders; `liveAgain`: a live stream opened again after what it read.
    std::optional<std::string> openInput(bool liveAgain = false);
    void closeInput();
    void close();
    // Takes the streams of an input just opened: which tracks it holds, and that the media has them.
    void takeTracks();
    // Starts the converter once there are pictures to convert.
    void startConverter();
    // Opens the source again after a break; `atOnce`: the first attempt without a pause.
    bool recover(bool atOnce = false);
    void resumeAt(double videoTime, double audioTime);
    // Before a live stream is opened again: what was read is decoded, not dropped.
    void decodeWhatWasRead();
    // Goes on with the next part of a recorded playlist read a part at a time.
    bool openNextPart();
    // Opens the source again, read from its start; on a failure the pipeline fails with the reason.
    bool reopenAtStart();
    // Opens the source again after a wait that brought nothing, or fails when the last time did
    // not help either.
    bool reopenStuck();
    // A segment of a recorded video is missing: reading stops, what was queued before it plays,
    // and the pipeline fails once the player has played it (Work::FailAtGap).
    bool stopAtGap();

    // ---- Seeking
    void performSeek(double time, std::uint64_t generation);
    // The demuxer's time stamp for playback time `time`, clamped to where the streams in use start.
    std::int64_t inputTimestamp(double time) const;
    // Moves the demuxer to the key frame at or before `stamp`; whether it did.
    bool seekInput(std::int64_t stamp);
    // Moves the input to where reading goes on for playback time `time`: the demuxer's seek, read
    // from the start where it refuses, or the playlist opened again at the segment that holds it;
    // false when the pipeline failed doing so.
    bool moveInputTo(double time);
    // Drops what is queued and decoded, so that decoding starts again at `time`.
    void startOver(double time);
    // A seek's first packet lies after its target: the input is moved further back and the
    // packet goes.
    bool landedAfterTarget(const AVPacket& packet);

    // ---- Reading and decoding
    // A packet read: placed on the timeline, and kept (pictures) or decoded (sound).
    void takePacket(AVPacket* packet);
    void followTimeline(AVPacket* packet);
    void keepVideoPacket(AVPacket* packet);
    void decodeWaitingPacket();
    void dropWaitingPackets();
    // The input has been read to its end (or to a missing segment).
    void endInput();
    // The end of the source was read: what is left is decoded, and the end (or a break) is handled.
    bool finishInput();
    // Where what is read now ends: the end of the part being read, or of the whole.
    std::optional<double> expectedEnd() const;
    bool endedEarly() const;

    // ---- What the main thread sees
    Info infoLocked() const;
    // The media has proved longer or shorter than its playlist stated: its duration follows.
    void correctDurationLocked(double end);
    void followLongerMediaLocked(double end);
    void fail(std::string message);
    void markEnded();
    void notify(bool always);

    // InputLoader::Owner
    std::optional<std::string> playlistRead(const std::string& address, const std::string& url,
                                            const std::string& text) override;
    bool givesUpOpening() const override { return tracker_.nothingNew(); }
    void mediaRead(const std::string& address) override { tracker_.noteSegmentRead(address); }
    bool notFound(const std::string& address) override { return tracker_.noteNotFound(address); }
    bool readingStopped() const override { return stuck_.load(); }
    // Whether the read in progress is stopped for a seek waiting to be served.
    bool stopsForSeek() const override;
    bool interrupts(std::chrono::steady_clock::time_point now) override;

    // StreamDecoder::Sink
    void picture(const AVFrame& frame, double time, double duration) override;
    void sound(DecodedAudio chunk) override;

    PlaybackSource source_;
    std::function<void()> wake_;
    PlaybackLimits limits_;

    std::atomic<bool> abort_{false};
    std::atomic<bool> finished_{false};
    // The worker is in av_read_frame (its interrupt checks may decode), and the read was stopped
    // because the player's wait brought nothing within the bound.
    bool readInProgress_ = false;
    std::atomic<bool> stuck_{false};
    // A seek waits to be served: a read of a recorded playlist is stopped for it (a segment that
    // comes slowly is not read to its end first), and the read that was stopped so.
    std::atomic<bool> seekPending_{false};
    bool stoppedForSeek_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;  // the worker waits on it for room (refillDue) and requests
    std::condition_variable progress_; // others wait on it for decoded media
    Phase phase_ = Phase::Opening;
    std::string error_;
    std::optional<double> duration_; // none for live streams
    int width_ = 0;
    int height_ = 0;
    std::optional<std::pair<double, std::uint64_t>> seekRequest_;
    std::uint64_t servedSeek_ = 0;
    std::optional<std::uint64_t> seekToServe_;
    bool wakeRequested_ = false;
    // The media went on past the duration its playlist stated.
    bool outgrewDuration_ = false;
    // Reading has stopped at a missing segment, and everything before it is queued.
    bool atGap_ = false;
    DecodeQueues queues_;
    StallWatch stall_;

    // Worker-only state.
    InputLoader loader_;
    PlaylistTracker tracker_;
    PlaybackTimeline timeline_;
    RetrySchedule retry_;
    std::unique_ptr<StreamDecoder> videoDecoder_;
    std::unique_ptr<StreamDecoder> audioDecoder_;
    bool inputEnded_ = false;                 // the source's end was read
    std::optional<std::string> failureAtGap_; // what is said when playback comes to a missing segment
    bool live_ = false;
    // The last seek of a progressive source, until a packet is read after it: where it went, and
    // whether the source was read again from its start for it.
    std::optional<std::pair<double, std::uint64_t>> seekBeingRead_;
    bool seekReadFromStart_ = false;
    std::optional<double> cleanEarlyEnd_; // where an early end without any failure was met

    PictureConverter converter_;
    std::thread thread_;
};

} // namespace media::detail
