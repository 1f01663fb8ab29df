#include "platform/media/playback/InputLoader.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "platform/core/URL.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/PlaybackFailureText.h"

namespace media::detail {

namespace {

// Where the system keeps the certificates it trusts; https media is checked against them.
const char* systemCertificates() {
    static const char* const path = [] {
        for (const char* candidate :
             {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"})
            if (::access(candidate, R_OK) == 0) return candidate;
        return static_cast<const char*>(nullptr);
    }();
    return path;
}

// The loader whose pipeline's worker runs on this thread: FFmpeg reads, opens and closes only
// there, and its read callbacks carry no pointer of ours.
thread_local InputLoader* workerLoader = nullptr;

// An address FFmpeg opens as the worker knows it: what is read (a decrypting wrapper looked
// through, as FFmpeg opens encrypted segments), made absolute.
std::string absoluteAddress(std::string_view url) {
    const std::string_view inner = ffmpeg::innerAddress(url);
    const auto parsed = core::URL::parse(inner);
    return parsed ? parsed->absoluteString() : std::string(inner);
}

} // namespace

InputLoader::InputLoader(const PlaybackSource& source, const PlaybackLimits& limits, const std::atomic<bool>& stop,
                         Owner& owner)
    : source_(source),
      limits_(limits),
      stop_(stop),
      owner_(owner) {}

InputLoader::~InputLoader() { close(); }

void InputLoader::bindToThisThread() { workerLoader = this; }

void InputLoader::unbindThisThread() { workerLoader = nullptr; }

std::optional<std::string> InputLoader::open(bool liveFromStart) {
    format_ = avformat_alloc_context();
    if (!format_) return failureText::forCode(AVERROR(ENOMEM));
    format_->interrupt_callback = {interruptCallback, this};
    format_->opaque = this;
    defaultOpen_ = format_->io_open;
    format_->io_open = checkedOpen;
    defaultClose_ = format_->io_close2;
    format_->io_close2 = checkedClose;
    // Enough to know the streams; reading further (to estimate frame rates) would hold up the
    // start of playback by several segments of a playlist. A playlist hands it on to its segments.
    format_->max_analyze_duration = AV_TIME_BASE / 2;

    AVDictionary* options = nullptr;
    // Only the readers of what a player plays parse the input (a playlist hands this on to its
    // segments); anything else is refused before its header is read.
    av_dict_set(&options, "format_whitelist", source_.bytes ? ffmpeg::soundFormats : ffmpeg::streamFormats, 0);
    const char* url = nullptr;
    if (source_.bytes) {
        bytesInput_ = std::make_unique<ffmpeg::MemoryInput>(source_.bytes);
        format_->pb = bytesInput_->context();
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
        url = source_.url.c_str();
        av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls,crypto", 0);
        // A stalled server fails after a while (the playlist demuxer hands this on to its segments).
        av_dict_set_int(&options, "rw_timeout", static_cast<std::int64_t>(limits_.stalledSeconds * 1e6), 0);
        av_dict_set(&options, "http_persistent", "0", 0); // every playlist is read, and counted, afresh
        // A segment is opened once the one before it has been read: opened as the one before it
        // starts (FFmpeg's default), a next segment that is slow to answer holds up the reading of
        // the one before it, and playback stops a whole segment early.
        av_dict_set(&options, "http_multiple", "0", 0);
        // A live playlist that gains no segment over this many reloads ends reading (then it is
        // asked for again, as after any break): opening one that never gains any fails in seconds.
        av_dict_set(&options, "m3u8_hold_counters", "8", 0);
        // Opened again, a live stream is handed the segments it should start with.
        if (liveFromStart) av_dict_set(&options, "live_start_index", "0", 0);
    }
    refusedSeek_ = false;
    opensWhileOpening_ = 0;
    openTimedOut_ = false;
    openStarted_ = std::chrono::steady_clock::now();
    opening_ = true;
    const int opened = avformat_open_input(&format_, url, nullptr, &options);
    av_dict_free(&options);
    // Why opening failed: a bound, the time, a seek the server could not make (reading the file
    // again would need it too), or what FFmpeg said (a format outside the list is refused as an
    // invalid argument).
    const auto openFailure = [&](int code) {
        if (auto bound = boundFailure()) return *bound;
        if (missingSegment_) return failureText::missingPart();
        if (openTimedOut_) return failureText::forCode(AVERROR(ETIMEDOUT));
        if (refusedSeek_) return failureText::cannotSeek();
        return code == AVERROR(EINVAL) ? failureText::unsupported() : failureText::forCode(code);
    };
    if (opened < 0) {
        opening_ = false;
        return openFailure(opened);
    }
    if (source_.bytes && !ffmpeg::isSoundFileFormat(format_->iformat->name)) {
        opening_ = false;
        return failureText::unsupported();
    }
    const int found = avformat_find_stream_info(format_, nullptr);
    opening_ = false;
    // A file whose index lies at its end has been read through to it: its media lies behind, and
    // a server that takes no ranges refused the way back (no read has succeeded since).
    if (found < 0 || refusedSeek_ || boundFailure() || missingSegment_ || openTimedOut_) return openFailure(found);
    // The bound on reloads that gain no segment is for live playlists. FFmpeg's HLS reader also
    // counts each seek back into the newest segment it has read as one, and after a few it ends
    // reading there at once: a complete playlist has no bound.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        av_opt_set(format_, "m3u8_hold_counters", "2147483647", AV_OPT_SEARCH_CHILDREN);
    return std::nullopt;
}

void InputLoader::close() {
    if (format_) avformat_close_input(&format_);
    format_ = nullptr;
    bytesInput_.reset();
    opened_.clear();
}

bool InputLoader::countOpen() {
    const auto now = std::chrono::steady_clock::now();
    if (opening_ && ++opensWhileOpening_ > limits_.maximumOpens) tooManyOpens_ = true;
    recentOpens_.push_back(now);
    while (!recentOpens_.empty() &&
           now - recentOpens_.front() > std::chrono::duration<double>(limits_.openWindowSeconds))
        recentOpens_.pop_front();
    if (recentOpens_.size() > limits_.maximumOpens) tooManyOpens_ = true;
    return !tooManyOpens_;
}

void InputLoader::noteFailure(int code) {
    if (stop_ || code == AVERROR_EXIT) return;
    lastFailure_ = code;
    if (reading_) dropped_ = true;
}

std::optional<std::string> InputLoader::boundFailure() const {
    if (refusedAddress_) return failureText::refusedAddress();
    // A refused certificate is no break in the network: opening again would be refused too.
    if (ffmpeg::certificateRefusedOnThisThread()) return failureText::certificateRefused();
    if (playlistTooLarge_) return failureText::playlistTooLarge();
    if (tooManyOpens_) return failureText::tooManyRequests();
    return std::nullopt;
}

int InputLoader::interruptCallback(void* opaque) {
    // A playlist over the bound, or too many requests, ends everything at once: the demuxer would
    // otherwise go on with the part it read and ask for each of its segments. A failure while
    // reading stops the demuxer before it skips to the next segment.
    auto* self = static_cast<InputLoader*>(opaque);
    if (self->stop_ || self->playlistTooLarge_ || self->tooManyOpens_ || self->openTimedOut_ || self->missingSegment_)
        return 1;
    if (self->reading_ && (self->dropped_ || self->owner_.readingStopped())) return 1;
    if (self->owner_.givesUpOpening()) return 1;
    const auto now = std::chrono::steady_clock::now();
    if (self->opening_ && now - self->openStarted_ > std::chrono::duration<double>(self->limits_.openSeconds)) {
        self->openTimedOut_ = true;
        return 1;
    }
    return self->owner_.interrupts(now) ? 1 : 0;
}

int InputLoader::checkedOpen(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                             AVDictionary** options) {
    auto* self = static_cast<InputLoader*>(format->opaque);
    // Bytes in memory open nothing else; an address, and every playlist, segment or key it names,
    // must be http or https.
    if (self->source_.bytes || !url || !ffmpeg::isWebAddress(url)) {
        self->refusedAddress_ = true;
        return AVERROR(EPERM);
    }
    // Nothing is opened once reading has been stopped (a break, a wait that brought nothing, a
    // seek): the demuxer would skip on to the next segment.
    if (self->stop_ || (self->reading_ && (self->dropped_ || self->owner_.readingStopped())) ||
        self->owner_.stopsForSeek() || !self->countOpen())
        return AVERROR_EXIT;
    // Every https connection, the playlist's segments and keys included, checks the server's
    // certificate and name against the system's trusted certificates.
    AVDictionary* ownOptions = nullptr;
    AVDictionary** openOptions = options ? options : &ownOptions;
    av_dict_set(openOptions, "tls_verify", "1", 0);
    if (const char* certificates = systemCertificates()) av_dict_set(openOptions, "ca_file", certificates, 0);
    const int opened = self->defaultOpen_(format, pb, url, flags, openOptions);
    av_dict_free(&ownOptions);
    if (opened < 0) self->noteFailure(opened);
    // Segments are known by the address asked for, whether FFmpeg decrypts them (it opens them
    // wrapped) or their server redirects.
    const std::string address = absoluteAddress(url);
    // A recorded video's segment that its server cannot find will not be found by asking again.
    if (opened == AVERROR_HTTP_NOT_FOUND && self->owner_.notFound(address)) self->missingSegment_ = true;
    if (opened < 0 || !*pb || !(*pb)->read_packet) return opened;
    // Counts what is read from it. Playlists are opened afresh each time (no kept-alive
    // connection reuses a reader whose callback is not FFmpeg's own).
    OpenedResource resource;
    resource.read = (*pb)->read_packet;
    resource.seek = (*pb)->seek;
    resource.address = address;
    resource.url = ffmpeg::innerAddress(url);
    std::uint8_t* location = nullptr;
    if (av_opt_get(*pb, "location", AV_OPT_SEARCH_CHILDREN, &location) >= 0 && location) {
        if (*location) resource.url = ffmpeg::innerAddress(reinterpret_cast<const char*>(location));
        av_free(location);
    }
    self->opened_[(*pb)->opaque] = std::move(resource);
    (*pb)->read_packet = countedRead;
    if ((*pb)->seek) (*pb)->seek = countedSeek;
    return opened;
}

int InputLoader::checkedClose(AVFormatContext* format, AVIOContext* pb) {
    auto* self = static_cast<InputLoader*>(format->opaque);
    if (pb) {
        if (const auto found = self->opened_.find(pb->opaque); found != self->opened_.end()) {
            if (found->second.playlist) self->lastPlaylistEnded_ = found->second.endList;
            self->opened_.erase(found);
        }
    }
    return self->defaultClose_(format, pb);
}

int InputLoader::countedRead(void* opaque, std::uint8_t* buffer, int size) {
    InputLoader* self = workerLoader;
    if (!self) return AVERROR(EINVAL);
    const auto found = self->opened_.find(opaque);
    if (found == self->opened_.end()) return AVERROR(EINVAL);
    OpenedResource& resource = found->second;
    if (!resource.inspected) {
        if (const int problem = self->inspect(opaque, resource); problem < 0) return problem;
    }
    if (resource.servedOffset < resource.served.size()) {
        const std::size_t count =
            std::min(resource.served.size() - resource.servedOffset, static_cast<std::size_t>(size));
        std::memcpy(buffer, resource.served.data() + resource.servedOffset, count);
        resource.servedOffset += count;
        return static_cast<int>(count);
    }
    if (resource.playlist) return AVERROR_EOF; // read whole already
    const int count = resource.read(opaque, buffer, size);
    if (count < 0 && count != AVERROR_EOF) self->noteFailure(count); // a connection cut mid-segment
    if (count > 0) self->refusedSeek_ = false;
    return count;
}

std::int64_t InputLoader::countedSeek(void* opaque, std::int64_t offset, int whence) {
    InputLoader* self = workerLoader;
    if (!self) return AVERROR(EINVAL);
    const auto found = self->opened_.find(opaque);
    if (found == self->opened_.end() || !found->second.seek) return AVERROR(EINVAL);
    const std::int64_t result = found->second.seek(opaque, offset, whence);
    // A server that does not take ranges answers a seek away from where it is reading so: the
    // source cannot be read where the demuxer needs it.
    if ((result == AVERROR(ENOSYS) || result == AVERROR(EPIPE)) && !(whence & AVSEEK_SIZE) && !found->second.playlist)
        self->refusedSeek_ = true;
    return result;
}

int InputLoader::inspect(void* opaque, OpenedResource& resource) {
    constexpr std::string_view playlistMark = "#EXTM3U";
    resource.inspected = true;
    std::string& bytes = resource.served;
    std::uint8_t chunk[4096];
    const auto readMore = [&]() -> int {
        const int count = resource.read(opaque, chunk, sizeof chunk);
        if (count > 0) bytes.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(count));
        return count;
    };
    // Far enough to tell a playlist, which starts with its mark, from media.
    while (bytes.size() < playlistMark.size()) {
        const int count = readMore();
        if (count == 0 || count == AVERROR_EOF) break;
        if (count < 0) {
            noteFailure(count);
            if (bytes.empty()) return count;
            break;
        }
    }
    resource.playlist = std::string_view(bytes).starts_with(playlistMark);
    if (!resource.playlist) {
        if (!bytes.empty()) {
            refusedSeek_ = false;
            owner_.mediaRead(resource.address);
        }
        return 0;
    }
    readPlaylist_ = true;
    // A playlist is read whole, within its bound, before FFmpeg sees any of it.
    for (;;) {
        if (bytes.size() > limits_.playlistBytes) {
            playlistTooLarge_ = true;
            return AVERROR(EFBIG);
        }
        const int count = readMore();
        if (count == 0 || count == AVERROR_EOF) break;
        if (count < 0) {
            noteFailure(count);
            return count;
        }
    }
    if (auto replacement = owner_.playlistRead(resource.address, resource.url, bytes)) bytes = std::move(*replacement);
    if (owner_.givesUpOpening()) return AVERROR_EXIT;
    resource.endList = bytes.find("#EXT-X-ENDLIST") != std::string::npos;
    return 0;
}

} // namespace media::detail
