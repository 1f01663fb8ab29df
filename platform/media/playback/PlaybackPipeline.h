#pragma once

// Internal to platform/media: the worker behind a player item. It opens the source, demuxes and
// decodes on its own thread into bounded queues of pictures and sound, which the main thread takes
// from as the playback time reaches them. Releasing the pipeline stops its thread and its network
// at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/VideoFrame.h"
#include "platform/media/codec/MemoryInput.h"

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
    double forwardSeconds = 2.0; // decoded ahead of the playback time
    std::size_t videoBytes = std::size_t{48} << 20;
    // The largest playlist read (after any gzip is undone): a few hours of segments with long
    // signed addresses fit, while a million-segment list, which the demuxer would keep as hundreds
    // of megabytes of segment records, is refused.
    std::size_t playlistBytes = std::size_t{4} << 20;
};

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
    ~PlaybackPipeline();
    PlaybackPipeline(const PlaybackPipeline&) = delete;
    PlaybackPipeline& operator=(const PlaybackPipeline&) = delete;

    Phase phase() const;
    std::string error() const;
    Info info() const;
    // Everything is decoded and queued (the source has no more).
    bool reachedEnd() const;
    // The playback time up to which pictures and sound are queued.
    double bufferedEnd() const;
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
    // Waits (real time, at most `timeoutSeconds`) until the source failed, or is open, done with
    // any seek, and has `seconds` decoded ahead or all of it read. Whether it is playable then.
    bool waitUntilPlayable(double seconds, double timeoutSeconds);
    // Drops the queues and restarts decoding at `time` (on-demand sources). servedSeek() becomes
    // `generation` once the first frames at that time are queued.
    void seek(double time, std::uint64_t generation);

private:
    struct Decoder;
    void run();
    bool open();
    void readLoop();
    void decode(Decoder& decoder, const AVPacket* packet);
    void queueVideo(const AVFrame* frame, double time, double duration);
    void queueAudio(const AVFrame* frame, double time);
    void queueAudioChunk(DecodedAudio chunk);
    bool queueFullLocked() const;
    double bufferedEndLocked() const;
    void fail(std::string message);
    void markEnded();
    bool waitForRoomOrSeek();
    void performSeek(double time, std::uint64_t generation);
    void notify(bool always);
    void close();

    static int interruptCallback(void* opaque);
    static int checkedOpen(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                           AVDictionary** options);
    static int checkedClose(AVFormatContext* format, AVIOContext* pb);
    static int countedRead(void* opaque, std::uint8_t* buffer, int size);

    // What the worker has read from one opened resource, found by its reader's opaque pointer: a
    // playlist (it starts "#EXTM3U") is cut off at limits_.playlistBytes.
    struct OpenedResource {
        int (*read)(void*, std::uint8_t*, int) = nullptr;
        std::size_t bytes = 0;
        std::string head;
        bool playlist = false;
    };

    PlaybackSource source_;
    std::function<void()> wake_;
    PlaybackLimits limits_;

    std::atomic<bool> abort_{false};
    std::atomic<bool> refusedAddress_{false};
    std::atomic<bool> playlistTooLarge_{false};

    mutable std::mutex mutex_;
    std::condition_variable changed_;  // the worker waits on it for room and requests
    std::condition_variable progress_; // others wait on it for decoded media
    Phase phase_ = Phase::Opening;
    std::string error_;
    Info info_;
    bool ended_ = false;
    std::deque<VideoFramePtr> video_;
    std::size_t videoBytes_ = 0;
    double videoEnd_ = 0; // end of the last queued picture
    std::deque<DecodedAudio> audio_;
    double audioEnd_ = 0;
    double playbackTime_ = 0;
    std::optional<std::pair<double, std::uint64_t>> seekRequest_;
    std::uint64_t servedSeek_ = 0;
    std::optional<std::uint64_t> seekToServe_;
    bool wakeRequested_ = false;

    // Worker-only state.
    AVFormatContext* format_ = nullptr;
    std::unique_ptr<ffmpeg::MemoryInput> bytesInput_;
    std::unique_ptr<Decoder> videoDecoder_;
    std::unique_ptr<Decoder> audioDecoder_;
    double origin_ = 0;
    double skipBefore_ = -1; // after a seek: frames that end before this are dropped
    int (*defaultOpen_)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int (*defaultClose_)(AVFormatContext*, AVIOContext*) = nullptr;
    std::map<void*, OpenedResource> opened_;

    std::thread thread_;
};

} // namespace media::detail
