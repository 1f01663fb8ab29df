#pragma once

// Internal to platform/media: opens a pipeline's source with FFmpeg, and stands between FFmpeg and
// everything it opens and reads, the playlists' segments and keys included:
//
// - only http and https are opened (and nothing beside bytes in memory), every https connection
//   checking the server's certificate against the system's;
// - at most `maximumOpens` opens within `openWindowSeconds` (or while the source is being opened),
//   and opening takes at most `openSeconds`: a playlist that names itself, or a server that answers
//   every request with another playlist, ends here;
// - every resource is looked at before FFmpeg reads it: a playlist is read whole (within
//   `playlistBytes`) and handed to the owner, which may give FFmpeg another text in its place;
//   media read is noted with the address it was asked for (its playlist's, whether FFmpeg reads
//   it decrypted or from where its server redirects);
// - it notes what went wrong: a failure while reading (the demuxer is stopped there, as it would
//   skip the segment: dropped), a 404 for a segment of recorded media (missingSegment), a seek the
//   server refused (refusedSeek), a bound passed (boundFailure).
//
// FFmpeg's interrupt check stops whatever it is doing once any of those is noted, the pipeline
// stops, or the owner says so (Owner).
//
// The worker's alone: FFmpeg calls it on the worker's thread (bindToThisThread), where its read
// callbacks find it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/codec/MemoryInput.h"
#include "platform/media/playback/PlaybackLimits.h"
#include "platform/media/playback/PlaybackSource.h"

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

namespace media::detail {

class InputLoader {
public:
    // What the loader asks of the pipeline it reads for, from within FFmpeg's calls.
    class Owner {
    public:
        // A playlist read whole, asked for at `address` and found at `url` (after any
        // redirection): what FFmpeg reads in its place, if anything.
        virtual std::optional<std::string> playlistRead(const std::string& address, const std::string& url,
                                                        const std::string& text) = 0;
        // The playlist just read gives the opening in progress up (it holds nothing to read).
        virtual bool givesUpOpening() const = 0;
        // Media was read from `address`.
        virtual void mediaRead(const std::string& address) = 0;
        // `address` answered 404; whether it is a segment of recorded media (it is missing).
        virtual bool notFound(const std::string& address) = 0;
        // Reading has been stopped (nothing more is opened or read until it goes on).
        virtual bool readingStopped() const = 0;
        // A seek waits to be served: what is being read is of no use to it.
        virtual bool stopsForSeek() const = 0;
        // FFmpeg checks whether to stop, and nothing of the loader's own stops it: whether the
        // owner stops it.
        virtual bool interrupts(std::chrono::steady_clock::time_point now) = 0;

    protected:
        ~Owner() = default;
    };

    // `stop`: the pipeline is stopping.
    InputLoader(const PlaybackSource& source, const PlaybackLimits& limits, const std::atomic<bool>& stop,
                Owner& owner);
    ~InputLoader();
    InputLoader(const InputLoader&) = delete;
    InputLoader& operator=(const InputLoader&) = delete;

    // FFmpeg's read callbacks carry no pointer of the loader's: they find it on the thread that
    // opens and reads.
    void bindToThisThread();
    static void unbindThisThread();

    // Opens the source and finds its streams; the user's words for why it failed. `liveFromStart`:
    // a live stream opened again starts at the first segment of what it is handed.
    std::optional<std::string> open(bool liveFromStart);
    AVFormatContext* format() const { return format_; }
    void close();

    // The input is being read (opened, and not being opened again).
    bool reading() const { return reading_.load(); }
    void setReading(bool reading) { reading_ = reading; }
    // A read, a segment or a playlist failed while reading.
    bool dropped() const { return dropped_.load(); }
    void clearDropped() { dropped_ = false; }
    // A segment of recorded media answered 404 (until cleared, by a seek).
    bool missingSegment() const { return missingSegment_.load(); }
    bool clearMissingSegment() { return missingSegment_.exchange(false); }
    // A seek of a progressive source that its server refused, not yet followed by a good read.
    bool refusedSeek() const { return refusedSeek_; }
    // The source is a playlist.
    bool readPlaylist() const { return readPlaylist_; }
    // The playlist read last said no more segments follow.
    bool lastPlaylistEnded() const { return lastPlaylistEnded_; }
    // What FFmpeg said last went wrong (0: nothing yet).
    int lastFailure() const { return lastFailure_; }
    void noteFailure(int code);
    // A bound that ends playback whatever is tried again: the user's words for it.
    std::optional<std::string> boundFailure() const;
    // The opens a user's seek causes are no runaway playlist: the count starts again.
    void restartOpenCount() { recentOpens_.clear(); }

private:
    // What has been read from one opened resource, found by its reader's opaque pointer. A
    // playlist (it starts "#EXTM3U") is read whole first, up to limits_.playlistBytes, and FFmpeg
    // is handed it, or what the owner gives in its place, from `served`.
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

    bool countOpen();
    // Reads what FFmpeg is about to read of a resource, far enough to tell a playlist from media;
    // a negative FFmpeg error when that fails.
    int inspect(void* opaque, OpenedResource& resource);

    static int interruptCallback(void* opaque);
    static int checkedOpen(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                           AVDictionary** options);
    static int checkedClose(AVFormatContext* format, AVIOContext* pb);
    static int countedRead(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t countedSeek(void* opaque, std::int64_t offset, int whence);

    PlaybackSource source_;
    PlaybackLimits limits_;
    const std::atomic<bool>& stop_;
    Owner& owner_;

    AVFormatContext* format_ = nullptr;
    std::unique_ptr<ffmpeg::MemoryInput> bytesInput_;
    std::atomic<bool> refusedAddress_{false};
    std::atomic<bool> playlistTooLarge_{false};
    std::atomic<bool> tooManyOpens_{false};
    std::atomic<bool> openTimedOut_{false};
    std::atomic<bool> missingSegment_{false};
    // A playlist, segment or read failed while reading: the demuxer is stopped (it would skip the
    // segment) and the source opened again.
    std::atomic<bool> dropped_{false};
    std::atomic<bool> reading_{false};
    std::atomic<bool> opening_{false};
    std::chrono::steady_clock::time_point openStarted_;
    int lastFailure_ = 0;
    bool lastPlaylistEnded_ = false;
    bool readPlaylist_ = false;
    bool refusedSeek_ = false;
    std::size_t opensWhileOpening_ = 0;
    std::deque<std::chrono::steady_clock::time_point> recentOpens_;
    int (*defaultOpen_)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int (*defaultClose_)(AVFormatContext*, AVIOContext*) = nullptr;
    std::map<void*, OpenedResource> opened_;
};

} // namespace media::detail
