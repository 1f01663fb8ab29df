#pragma once

// Internal to platform/media: the worker behind a player item. It opens the source, demuxes and
// decodes on its own thread into bounded queues of pictures and sound, which the main thread takes
// from as the playback time reaches them.
//
// What is read ahead of the playback time is held in two forms: sound decoded, and pictures as
// the source's compressed packets, decoded as far ahead in time as the look-ahead reaches, within
// a ceiling in bytes that only very large pictures meet. So a large picture never holds up
// reading: the look-ahead is kept in time whatever the picture size, and sound muxed later than
// the pictures it goes with is still read. Decoded pictures are kept as the decoder gives them
// (4:2:0, a byte and a half a pixel) and converted for display (BGRA, four bytes) only a few ahead
// of the playback time, on a thread of their own (the converter), so that a picture is ready when
// its time comes however long decoding or reading holds up the worker.
//
// A source read from the network that breaks off (a segment or playlist that cannot be opened, a
// read that fails, an end before the known duration) is not taken as its end: the worker keeps
// what it has queued, opens the source again after a pause that doubles each time, and goes on
// from where its queues end. A live stream goes on after the last segment it read, or from its
// newest part when that one has left the playlist, never reading a segment twice; while its
// playlist holds nothing new it is asked for again, for as long as a stall may last. Only when every
// attempt fails does the pipeline fail. Every open and read is bounded in time and in count. A live
// stream whose time stamps start again or leap (a broadcast that dropped and came back: a
// discontinuity) goes on in one timeline, the new part following on from where what was read ends.
// A live playlist whose packager numbers its segments again (from 0 after it started again, or
// further on) is handed to FFmpeg numbered on from the segments read, and a live segment that has
// left its server (404) is passed over as read. A segment is known by its name where that tells
// the playlist's segments apart, not by a signature in its address that changes with every answer
// (as CDNs sign them), and by the address its playlist gives it, whether FFmpeg reads it decrypted
// or from where its server redirects.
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
// the pipeline, saying that no media came. Media counts only once it goes half a second past what
// was read when the wait began (what the demuxer and decoder hand out last is no news). A stalled
// live playlist asked for again is the opening again: the second wait past the bound fails it, as
// does its own bound (liveStallSeconds), whichever comes first. Waits with bounds of their own are
// left to them: the pauses between retries, opening (openSeconds).
//
// Releasing a pipeline (PipelineRelease, in PlayerItem.h) stops its thread and its network without
// waiting for either: what is left is joined on a thread of its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/VideoFrame.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/codec/MemoryInput.h"
#include "platform/media/playback/HLSPlaylist.h"
#include "platform/media/playback/PictureBufferPool.h"

struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

namespace media::detail {

// Where a pipeline reads from: an http or https address, or bytes in memory (sound files only).
struct PlaybackSource {
    std::string url;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// Decoded sound: interleaved float samples at PlaybackPipeline::sampleRate, two channels.
struct DecodedAudio {
    double time = 0;
    std::vector<float> samples;
    double duration() const;
};

struct PlaybackLimits {
    // Read ahead of the playback time (the look-ahead), pictures decoded as far ahead.
    double forwardSeconds = 2.0;
    // The ceiling of the decoded pictures held, as decoded or converted for display (one is always
    // allowed): the whole look-ahead of 720p30 (about 85 MiB), 1.3 s of 1080p30, 0.3 s of 4K. With
    // the decoder's own pictures and those being shown, a 1080p player holds under 200 MiB.
    std::size_t videoBytes = std::size_t{128} << 20;
    // Pictures converted for display ahead of the playback time.
    std::size_t convertedPictures = 3;
    // Compressed pictures read and not yet decoded, held at most.
    std::size_t packetBytes = std::size_t{16} << 20;
    // The largest playlist read (after any gzip is undone): a few hours of segments with long
    // signed addresses fit, while a million-segment list, which the demuxer would keep as hundreds
    // of megabytes of segment records, is refused.
    std::size_t playlistBytes = std::size_t{4} << 20;
    // Opening again after a break: this many attempts, the first after `firstRetryDelay` seconds,
    // each pause twice the one before, up to `longestRetryDelay`.
    int retries = 5;
    double firstRetryDelay = 0.5;
    double longestRetryDelay = 8;
    // At most this many playlists, segments and keys opened within `openWindowSeconds` (or while
    // the source is being opened): a playlist that names itself, or a server that answers every
    // request with another playlist, ends here instead of asking thousands of times a second. A
    // seek starts the count again: the opens it causes are the user's doing.
    std::size_t maximumOpens = 100;
    double openWindowSeconds = 5;
    // Opening the source (its playlists and first segments) takes at most this long.
    double openSeconds = 45;
    // A live playlist that answers with nothing after what was read is asked for again for this
    // long (a broadcaster reconnecting, a server catching up) before playback gives up, or until
    // the player has waited without media twice past the bound below.
    double liveStallSeconds = 60;
    // A stalled connection fails after this long without data.
    double stalledSeconds = 15;
    // The player never waits with nothing in flight (see the top of this file). Off only to show
    // what it prevents.
    bool resolveSelfWaits = true;
    // A wait of the player that brings no media for this long past the playlist's target duration
    // (this long for media that is no playlist) opens the source again; the next one fails.
    double stuckSeconds = 10;
};

// The limits a player's pipelines are made with: the defaults, unless a test set others
// (setPlayerPlaybackLimits; none puts the defaults back).
PlaybackLimits playerPlaybackLimits();
void setPlayerPlaybackLimits(std::optional<PlaybackLimits> limits);

class PlaybackPipeline {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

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
    bool finished() const { return finished_.load() && converterDone_.load(); }

private:
    struct Decoder;
    void run();
    bool open();
    std::optional<std::string> openInput();
    void closeInput();
    std::optional<std::string> boundFailure() const;
    bool countOpen();
    void noteFailure(int code);
    // Opens the source again after a break; `atOnce`: the first attempt without a pause.
    bool recover(bool atOnce = false);
    // The pause before asking a live playlist again that held nothing new.
    double livePollDelay() const;
    void resumeAt(double videoTime, double audioTime);
    // The part of a recorded playlist with discontinuities that holds `time`.
    std::size_t partAt(double time) const;
    // Where what is read now ends: the end of the part being read, or of the whole.
    std::optional<double> expectedEnd() const;
    // Goes on with the next part of a recorded playlist read a part at a time.
    bool openNextPart();
    // The demuxer's time stamp (AV_TIME_BASE units) for playback time `time`, clamped to where the
    // streams in use start.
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
    // packet goes (seekLanding_).
    bool landedAfterTarget(const AVPacket& packet);
    // Opens the source again, read from its start; on a failure the pipeline fails with the reason.
    bool reopenAtStart();
    bool endedEarly() const;
    // What the worker does next. Reopen: the player's wait brought nothing within the bound.
    // FailAtGap: playback has come to a missing segment.
    enum class Work { Read, Decode, FinishInput, Reopen, FailAtGap };
    // One decoded picture: as the decoder gave it, until it is converted for display.
    struct QueuedPicture {
        std::uint64_t number = 0;
        double time = 0;
        ffmpeg::FramePtr decoded;
        VideoFramePtr shown;
        std::size_t bytes = 0;
        bool unconvertible = false;
    };
    // The converter's loop (a thread of its own, for media with pictures).
    void convertLoop();
    VideoFramePtr convertForDisplay(const AVFrame& frame, double time, ffmpeg::SwsPtr& scaler) const;
    void readLoop();
    // The worker's next step, once there is one (seeks are served meanwhile); none to stop.
    std::optional<Work> waitForWork();
    // The step that ends a wait of the player with nothing in flight; none when it has none.
    std::optional<Work> selfWaitWorkLocked();
    // The player's wait has brought nothing for longer than the bound (stuckSeconds past the
    // target duration).
    bool stuckLocked(std::chrono::steady_clock::time_point now) const;
    std::chrono::steady_clock::time_point stuckDeadlineLocked() const;
    // Media came: a packet read, a picture or sound queued past what was read when the player
    // began to wait (noteMediaLocked, with the media's end), a seek served.
    void noteProgressLocked();
    void noteMediaLocked(double end);
    // Decodes the pictures read ahead while a read waits (called from the read's interrupt check).
    void decodeWhileReading();
    // Whether the read in progress is stopped for a seek waiting to be served.
    bool stopsForSeek() const;
    // Opens the source again after a wait that brought nothing, or fails when the last time did
    // not help either.
    bool reopenStuck();
    // The end of the source was read: what is left is decoded, and the end (or a break) is handled.
    bool finishInput();
    // A segment of a recorded video is missing: reading stops, what was queued before it plays,
    // and the pipeline fails once the player has played it (Work::FailAtGap).
    bool stopAtGap();
    // A packet read: placed on the timeline, and kept (pictures) or decoded (sound).
    void takePacket(AVPacket* packet);
    // The input has been read to its end (or to a missing segment).
    void endInput();
    void keepVideoPacket(AVPacket* packet);
    void decodeWaitingPacket();
    void dropWaitingPackets();
    void rebaseOn(const AVPacket* packet);
    void followTimeline(AVPacket* packet);
    void decode(Decoder& decoder, const AVPacket* packet);
    void queueVideo(const AVFrame* frame, double time, double duration);
    void queueAudio(const AVFrame* frame, double time);
    void queueAudioChunk(DecodedAudio chunk);
    bool queueFullLocked() const;
    // Whether each track holds the others back: it is in the part being read and has not stopped
    // (its read end no further behind the other's than trackStopSecondsLocked()).
    std::pair<bool, bool> tracksHoldingBackLocked() const;
    double trackStopSecondsLocked() const;
    // Starts the converter once there are pictures to convert.
    void startConverter();
    // Takes the streams of an input just opened: which tracks it holds, and that the media has them.
    void takeTracks();
    // The media has proved longer or shorter than its playlist stated: its duration follows.
    void correctDurationLocked(double end);
    void followLongerMediaLocked(double end);
    bool pictureRoomLocked() const;
    // The picture among the first ones that the worker should convert next; none when they are.
    QueuedPicture* pictureToConvertLocked();
    double bufferedEndLocked() const;
    double loadedEndLocked() const;
    void fail(std::string message);
    void markEnded();
    void performSeek(double time, std::uint64_t generation);
    void notify(bool always);
    void close();
    void queueHeldPicture();

    static int interruptCallback(void* opaque);
    static int checkedOpen(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                           AVDictionary** options);
    static int checkedClose(AVFormatContext* format, AVIOContext* pb);
    static int countedRead(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t countedSeek(void* opaque, std::int64_t offset, int whence);

    // What the worker has read from one opened resource, found by its reader's opaque pointer. A
    // playlist (it starts "#EXTM3U") is read whole first, up to limits_.playlistBytes, and FFmpeg
    // is handed it, or the excerpt of it that it should read, from `served`.
    struct OpenedResource {
        int (*read)(void*, std::uint8_t*, int) = nullptr;
        std::int64_t (*seek)(void*, std::int64_t, int) = nullptr;
        std::string address; // as asked for, made absolute, a decrypting wrapper looked through
        std::string url;     // where it was found, after any redirection
        bool inspected = false;
        bool playlist = false;
        std::string served; // what FFmpeg is handed before the rest of the resource
        std::size_t servedOffset = 0;
        bool endList = false; // a playlist that says no more segments follow
    };
    // What a segment is known by, from the most to the least of its address that tells the
    // segments of a playlist apart: a server that signs each answer's addresses anew (as CDNs do)
    // names one segment differently each time, in its query or in its path.
    enum class SegmentIdentity { address, path, name };
    static std::string identityOf(const std::string& address, SegmentIdentity identity);
    // A media playlist as read last: its segments' full addresses, what they are known by, the
    // segments by that, and the last of its segments read.
    struct KnownPlaylist {
        HLSPlaylist playlist;
        std::vector<std::string> addresses;
        SegmentIdentity identity = SegmentIdentity::address;
        std::map<std::string, std::size_t> byIdentity;
        std::string identityOf(const std::string& address) const {
            return PlaybackPipeline::identityOf(address, identity);
        }
        std::optional<std::pair<std::int64_t, std::string>> lastRead; // sequence number, address
        // What is added to the numbers of a live playlist's segments so that they follow on from
        // those read before, when its packager numbered them again (from 0, or further on).
        std::int64_t renumbering = 0;
    };
    // Reads what FFmpeg is about to read of a resource, far enough to tell a playlist from media;
    // a negative FFmpeg error when that fails.
    int inspect(void* opaque, OpenedResource& resource);
    // Takes in a playlist as read (asked for at `address`, found at `url`, against which its
    // segments' addresses resolve); what FFmpeg should be handed in its place, if anything.
    std::optional<std::string> takePlaylist(const std::string& address, const std::string& url,
                                            const std::string& text);
    // What to add to the numbers of a live playlist read again so that they follow on from the
    // version read before.
    static std::int64_t renumberingFor(const KnownPlaylist& before, const KnownPlaylist& now,
                                       const HLSPlaylist& playlist);
    // A segment was read from `address` (as asked for, not where a redirection led).
    void noteSegmentRead(const std::string& address);

    PlaybackSource source_;
    std::function<void()> wake_;
    PlaybackLimits limits_;
    std::shared_ptr<PictureBufferPool> pictureBuffers_;

    std::atomic<bool> abort_{false};
    std::atomic<bool> refusedAddress_{false};
    std::atomic<bool> playlistTooLarge_{false};
    std::atomic<bool> tooManyOpens_{false};
    std::atomic<bool> openTimedOut_{false};
    // A segment of a recorded playlist answered 404 (until a seek).
    std::atomic<bool> missingSegment_{false};
    // A playlist, segment or read failed while reading: the demuxer is stopped (it would skip the
    // segment) and the source opened again.
    std::atomic<bool> dropped_{false};
    std::atomic<bool> reading_{false};
    std::atomic<bool> opening_{false};
    // Opening a live stream again found nothing after what was read (the open is given up).
    std::atomic<bool> nothingNew_{false};
    std::atomic<bool> finished_{false};
    // The worker is in av_read_frame (its interrupt checks may decode), and the read was stopped
    // because the player's wait brought nothing within the bound.
    bool readInProgress_ = false;
    std::atomic<bool> stuck_{false};
    // A seek waits to be served: a read of a recorded playlist is stopped for it (a segment that
    // comes slowly is not read to its end first), and the read that was stopped so.
    std::atomic<bool> seekPending_{false};
    bool stoppedForSeek_ = false;
    std::atomic<bool> converterDone_{true};
    std::chrono::steady_clock::time_point openStarted_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;  // the worker waits on it for room and requests
    std::condition_variable progress_; // others wait on it for decoded media
    Phase phase_ = Phase::Opening;
    std::string error_;
    Info info_;
    bool ended_ = false;
    std::deque<QueuedPicture> video_;
    std::size_t videoBytes_ = 0;
    std::uint64_t nextPictureNumber_ = 0;
    std::optional<std::uint64_t> converting_; // the picture the converter converts now
    std::mutex takerMutex_;
    ffmpeg::SwsPtr takerScaler_; // for a picture taken before the worker converted it
    double videoEnd_ = 0; // end of the last queued picture
    double videoLoadedEnd_ = 0; // end of the last picture read, decoded or not
    std::size_t waitingPacketBytes_ = 0;
    bool packetsWaiting_ = false;
    std::deque<DecodedAudio> audio_;
    double audioEnd_ = 0;
    double playbackTime_ = 0;
    std::optional<std::pair<double, std::uint64_t>> seekRequest_;
    std::uint64_t servedSeek_ = 0;
    std::optional<std::uint64_t> seekToServe_;
    bool wakeRequested_ = false;
    // The media went on past the duration its playlist stated.
    bool outgrewDuration_ = false;
    bool playerWaiting_ = false;
    std::chrono::steady_clock::time_point waitingSince_;
    double readAtWait_ = 0; // how far media was read when the player began to wait
    std::chrono::steady_clock::time_point progressAt_;
    // Opened again after a wait that brought nothing, and the player has waited on since: media
    // that trickles in without ending the wait is no recovery. A seek, or the wait's end, clears it.
    bool reopenedStuck_ = false;
    // Reading has stopped at a missing segment, and everything before it is queued.
    bool atGap_ = false;
    // The input being read has been read to its end: every track's end is known.
    bool readToEnd_ = false;
    // The tracks of the input being read (a part may hold fewer than the media).
    bool videoInUse_ = false;
    bool audioInUse_ = false;
    // The longest target duration of the playlists read; 0 for media that is no playlist.
    double targetDuration_ = 0;
    // How much a live stream keeps read ahead once it has run dry: its newest few segments.
    double liveCushion_ = 0;

    // Worker-only state.
    AVFormatContext* format_ = nullptr;
    std::unique_ptr<ffmpeg::MemoryInput> bytesInput_;
    std::unique_ptr<Decoder> videoDecoder_;
    std::unique_ptr<Decoder> audioDecoder_;
    std::deque<ffmpeg::PacketPtr> waitingPackets_; // compressed pictures read ahead, in decoding order
    bool inputEnded_ = false;                   // the source's end was read
    std::optional<std::string> failureAtGap_;   // what is said when playback comes to a missing segment
    double origin_ = 0;
    // After opening a live stream again: the first frame's time becomes this, and the rest follow.
    std::optional<double> rebaseTo_;
    bool live_ = false;
    // The live stream's timelines since it was opened, the newest one's moved by timelineShift_
    // seconds (followTimeline).
    int timeline_ = 0;
    double timelineShift_ = 0;
    int retryAttempt_ = 0;
    // The last seek of a progressive source, until a packet is read after it: where it went, and
    // whether the source was read again from its start for it.
    std::optional<std::pair<double, std::uint64_t>> seekBeingRead_;
    bool seekReadFromStart_ = false;
    // The last seek of a playlist, until the first packet that places it is read: its target and
    // how often the input has been moved further back for it.
    std::optional<std::pair<double, int>> seekLanding_;
    // A recorded playlist's segments are fragmented MPEG-4; the time whose segment such a playlist
    // is handed to FFmpeg from, while it is opened again for it (moveInputTo).
    bool fragmented_ = false;
    std::optional<double> startAt_;
    int lastFailure_ = 0;
    std::optional<double> cleanEarlyEnd_; // where an early end without any failure was met
    bool lastPlaylistEnded_ = false;      // the playlist read last said no more segments follow
    bool readPlaylist_ = false;           // the source is a playlist
    // The media playlists read, by address, and the full addresses of the segments of those that
    // are complete (recorded).
    std::map<std::string, KnownPlaylist> playlists_;
    std::set<std::string> recordedSegments_;
    // A live stream's segment that its server answered 404 for: it has expired.
    std::optional<std::string> expiredSegment_;
    // A recorded playlist with discontinuities: where its parts start (none: it is read whole), the
    // part being read, and its whole length.
    std::vector<double> partStarts_;
    std::size_t part_ = 0;
    double recordedDuration_ = 0;
    bool openedOnce_ = false;
    // Opening a live stream again: FFmpeg is handed what follows the segments read.
    bool reopeningLive_ = false;
    std::set<std::string> reopenedPlaylists_; // the playlists handed out so while opening
    bool liveEnded_ = false;                  // ...and its playlist, complete now, holds nothing new
    std::optional<std::chrono::steady_clock::time_point> stalledSince_;
    // A seek of a progressive source that its server refused, not yet followed by a good read.
    bool refusedSeek_ = false;
    std::size_t opensWhileOpening_ = 0;
    std::deque<std::chrono::steady_clock::time_point> recentOpens_;
    int (*defaultOpen_)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int (*defaultClose_)(AVFormatContext*, AVIOContext*) = nullptr;
    std::map<void*, OpenedResource> opened_;

    std::thread thread_;
    std::thread converter_;
    ffmpeg::SwsPtr scaler_; // the converter's
};

} // namespace media::detail
