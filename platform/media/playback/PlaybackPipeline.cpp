#include "platform/media/playback/PlaybackPipeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/URL.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/PlayerItem.h"
#include "platform/ui/system/SystemText.h"

namespace media::detail {

using ffmpeg::CodecContextPtr;
using ffmpeg::FramePtr;

namespace {

constexpr double epsilon = 1e-6;
// In a live stream, time stamps of one stream that go back by more than this, or jump ahead by
// more than the other, start a new timeline (a broadcast that came back under the same address:
// its encoder started again from zero).
constexpr double timelineBackSeconds = 0.5;
constexpr double timelineAheadSeconds = 10;
// Buffers of pictures converted for display kept beyond those converted ahead: the one being
// converted, the one shown and the one the screen still draws.
constexpr std::size_t keptPictureBuffers = 3;
// How far media may go past the duration its playlist states before it counts as longer (its
// segments' lengths are rounded, and sound may run a frame past the pictures).
constexpr double statedLengthRounding = 0.5;
// Media that goes this much further than what was read when the player began to wait is progress
// for it. What lies closer was read before: the last picture of what was read, which the demuxer
// hands out only once the next one starts or reading ends (a live stream that stalls), the few
// the decoder holds back, or what a source opened again reads again.
constexpr double waitTailSeconds = 0.5;

std::string refusedAddressText() {
    return ui::systemText("不支持播放该地址的媒体", "Only http and https addresses can be played");
}

std::string unsupportedText() { return ui::systemText("不支持的媒体格式", "The media format is not supported"); }

std::string playlistTooLargeText() { return ui::systemText("播放列表过大，无法播放", "The playlist is too large to play"); }

std::string tooManyRequestsText() {
    return ui::systemText("媒体请求次数过多，无法播放", "The media asks for too many requests to be played");
}

std::string connectionLostText() {
    return ui::systemText("与服务器的连接已中断，无法继续播放", "The connection to the server was lost; playback cannot go on");
}

std::string liveStoppedText() {
    return ui::systemText("直播已中断，暂时无法继续播放", "The live stream has stopped; playback cannot go on now");
}

std::string missingPartText() {
    return ui::systemText("视频缺少一部分，无法继续播放", "A part of the video is missing; playback cannot go on");
}

std::string noMediaText() {
    return ui::systemText("长时间没有收到新的媒体数据，无法继续播放",
                          "No media has come for a long time; playback cannot go on");
}

std::string cannotSeekText() {
    return ui::systemText("服务器不支持在该文件中跳转读取，无法播放",
                          "The server cannot seek in this file, so it cannot be played");
}

// A live stream opened again starts this many segments before the newest, as FFmpeg starts one
// opened afresh.
constexpr std::size_t liveStartSegments = 3;
// A live stream that ran dry plays on once it holds as much as its newest segments above, or its
// longest segment and this many seconds more where that is less (segments of more than 3 s): the
// next segment then comes before playback runs dry again, and a stream of long segments plays
// again once two new ones are out.
constexpr double liveCushionBeyondSegment = 3;

std::string librariesUnavailableText() {
    return ui::systemText("无法加载播放组件，暂时无法播放", "The player's libraries cannot be loaded");
}

std::string certificateRefusedText() {
    return ui::systemText("服务器的安全证书未通过验证，已拒绝连接", "The server's certificate was refused");
}

// Where the system keeps the certificates it trusts; https media is checked against them.
const char* systemCertificates() {
    static const char* const path = [] {
        for (const char* candidate : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"})
            if (::access(candidate, R_OK) == 0) return candidate;
        return static_cast<const char*>(nullptr);
    }();
    return path;
}

bool isServerAnswer(int code) {
    switch (code) {
    case AVERROR_HTTP_BAD_REQUEST:
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN:
    case AVERROR_HTTP_NOT_FOUND:
    case AVERROR_HTTP_OTHER_4XX:
    case AVERROR_HTTP_SERVER_ERROR: return true;
    default: return false;
    }
}

// The pipeline whose worker runs on this thread: FFmpeg reads, opens and closes only there, and its
// read callbacks carry no pointer of ours.
thread_local PlaybackPipeline* workerPipeline = nullptr;

// The user's words for why opening or reading failed. FFmpeg's own (English) text goes to the
// log only (fail()).
std::string failureText(int code) {
    switch (code) {
    case AVERROR_HTTP_NOT_FOUND: return ui::systemText("找不到该媒体", "The media was not found");
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN: return ui::systemText("没有播放该媒体的权限", "Not allowed to play the media");
    case AVERROR_HTTP_BAD_REQUEST:
    case AVERROR_HTTP_OTHER_4XX: return ui::systemText("服务器无法提供该媒体", "The server cannot provide the media");
    case AVERROR_HTTP_SERVER_ERROR: return ui::systemText("服务器出错，暂时无法播放", "The server failed; the media cannot be played now");
    case AVERROR(ECONNREFUSED):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETUNREACH): return ui::systemText("无法连接服务器", "Cannot connect to the server");
    case AVERROR(ETIMEDOUT): return ui::systemText("连接超时", "The connection timed out");
    case AVERROR_INVALIDDATA:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND: return unsupportedText();
    default: return ui::systemText("无法播放该媒体", "The media cannot be played");
    }
}

double seconds(std::int64_t value, AVRational base) { return static_cast<double>(value) * av_q2d(base); }

// An address FFmpeg opens as the worker knows it: what is read (a decrypting wrapper looked
// through, as FFmpeg opens encrypted segments), made absolute.
std::string absoluteAddress(std::string_view url) {
    const std::string_view inner = ffmpeg::innerAddress(url);
    const auto parsed = core::URL::parse(inner);
    return parsed ? parsed->absoluteString() : std::string(inner);
}

std::mutex playerLimitsMutex;
std::optional<PlaybackLimits> playerLimits;

} // namespace

PlaybackLimits playerPlaybackLimits() {
    std::lock_guard lock(playerLimitsMutex);
    return playerLimits.value_or(PlaybackLimits{});
}

void setPlayerPlaybackLimits(std::optional<PlaybackLimits> limits) {
    std::lock_guard lock(playerLimitsMutex);
    playerLimits = limits;
}

double DecodedAudio::duration() const {
    return static_cast<double>(samples.size() / PlaybackPipeline::channels) / PlaybackPipeline::sampleRate;
}

struct PlaybackPipeline::Decoder {
    int streamIndex = -1;
    AVStream* stream = nullptr;
    CodecContextPtr context;
    FramePtr frame = ffmpeg::makeFrame();
    ffmpeg::SwrPtr resampler;
    int resamplerRate = 0;
    int resamplerFormat = -1;
    AVChannelLayout resamplerLayout{};
    double frameDuration = 1.0 / 30;
    double nextTime = 0; // where the next frame follows when it carries no time stamp
    // After a seek or a new opening: frames that end before this are dropped.
    std::optional<double> skipBefore;
    // The last picture dropped that way, with its time and length: a seek to the very end shows it.
    // Not after a new opening, which resumes after a picture queued already.
    FramePtr held = ffmpeg::makeFrame();
    bool showHeld = false;
    double heldTime = 0;
    double heldDuration = 0;
    // A live stream's timelines (followTimeline): what this stream's packets are moved by (in its
    // time base), on which of them it is, and where its last packet read lies and ends (seconds).
    std::int64_t shift = 0;
    int timeline = 0;
    std::optional<double> lastRead;
    double readEnd = 0;

    ~Decoder() { av_channel_layout_uninit(&resamplerLayout); }
};

PlaybackPipeline::PlaybackPipeline(PlaybackSource source, std::function<void()> wake, PlaybackLimits limits)
    : source_(std::move(source)),
      wake_(std::move(wake)),
      limits_(limits),
      pictureBuffers_(PictureBufferPool::make(limits_.convertedPictures + keptPictureBuffers)) {
    thread_ = std::thread([this] { run(); });
}

PlaybackPipeline::~PlaybackPipeline() {
    stop();
    if (thread_.joinable()) thread_.join();
    if (converter_.joinable()) converter_.join(); // started by the worker, if at all
}

void PlaybackPipeline::stop() {
    abort_ = true;
    std::lock_guard lock(mutex_);
    changed_.notify_all();
    progress_.notify_all();
}

namespace {

// Joins released pipelines whose workers were still busy, on a thread that lives while there are
// any (and is joined at exit).
class PipelineReaper {
public:
    static PipelineReaper& shared() {
        static PipelineReaper reaper;
        return reaper;
    }
    ~PipelineReaper() {
        std::unique_lock lock(mutex_);
        if (thread_.joinable()) {
            std::thread thread = std::move(thread_);
            lock.unlock();
            thread.join();
        }
    }
    void add(PlaybackPipeline* pipeline) {
        std::lock_guard lock(mutex_);
        pending_.push_back(pipeline);
        if (running_) return;
        if (thread_.joinable()) thread_.join(); // it has left its loop: joined at once
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }

private:
    void run() {
        for (;;) {
            PlaybackPipeline* pipeline = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (pending_.empty()) {
                    running_ = false;
                    return;
                }
                pipeline = pending_.front();
                pending_.pop_front();
            }
            delete pipeline;
        }
    }

    std::mutex mutex_;
    std::deque<PlaybackPipeline*> pending_;
    bool running_ = false;
    std::thread thread_;
};

} // namespace

void PipelineRelease::operator()(PlaybackPipeline* pipeline) const {
    if (!pipeline) return;
    pipeline->stop();
    if (pipeline->finished()) delete pipeline;
    else PipelineReaper::shared().add(pipeline);
}

// ---- Reading from the main thread ------------------------------------------------------------

PlaybackPipeline::Phase PlaybackPipeline::phase() const {
    std::lock_guard lock(mutex_);
    return phase_;
}

std::string PlaybackPipeline::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

PlaybackPipeline::Info PlaybackPipeline::info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

bool PlaybackPipeline::reachedEnd() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

double PlaybackPipeline::bufferedEnd() const {
    std::lock_guard lock(mutex_);
    return bufferedEndLocked();
}

double PlaybackPipeline::bufferedEndLocked() const {
    if (ended_) return std::max(info_.hasVideo ? videoEnd_ : 0.0, info_.hasAudio ? audioEnd_ : 0.0);
    const auto [video, audio] = tracksHoldingBackLocked();
    if (video && audio) return std::min(videoEnd_, audioEnd_);
    return video ? videoEnd_ : audioEnd_;
}

double PlaybackPipeline::loadedEnd() const {
    std::lock_guard lock(mutex_);
    return loadedEndLocked();
}

double PlaybackPipeline::loadedEndLocked() const {
    if (ended_) return bufferedEndLocked();
    const double videoRead = std::max(videoEnd_, videoLoadedEnd_);
    const auto [video, audio] = tracksHoldingBackLocked();
    if (video && audio) return std::min(videoRead, audioEnd_);
    return video ? videoRead : audioEnd_;
}

std::pair<bool, bool> PlaybackPipeline::tracksHoldingBackLocked() const {
    // A track holds the other back only while it goes on: it is in the part being read (a part of
    // sound alone has no pictures), and what was read of it lies no further behind what was read
    // of the other than a track may lag in the mux (sound gone from the stream without a mark).
    // Once the input has been read to its end, a track whose end lies behind the other's (by more
    // than what the demuxer hands out last) has stopped.
    bool video = info_.hasVideo && videoInUse_, audio = info_.hasAudio && audioInUse_;
    if (video && audio) {
        const double videoRead = std::max(videoEnd_, videoLoadedEnd_);
        const double lag = readToEnd_ ? waitTailSeconds : trackStopSecondsLocked();
        if (audioEnd_ + lag < videoRead) audio = false;
        else if (videoRead + lag < audioEnd_) video = false;
    }
    if (!video && !audio) return {info_.hasVideo, info_.hasAudio}; // nothing open yet
    return {video, audio};
}

double PlaybackPipeline::trackStopSecondsLocked() const {
    // A playlist's segments each hold all their tracks; other media is read ahead as far as its
    // hard limit for a track that lags (queueFullLocked).
    return targetDuration_ > 0 ? std::max(limits_.forwardSeconds, targetDuration_) : 4 * limits_.forwardSeconds;
}

std::uint64_t PlaybackPipeline::servedSeek() const {
    std::lock_guard lock(mutex_);
    return servedSeek_;
}

VideoFramePtr PlaybackPipeline::takeVideo(double time) {
    std::optional<QueuedPicture> latest;
    {
        std::lock_guard lock(mutex_);
        while (!video_.empty() && video_.front().time <= time + epsilon) {
            latest = std::move(video_.front());
            video_.pop_front();
            videoBytes_ -= latest->bytes;
        }
        if (!latest) return nullptr;
        changed_.notify_all();
    }
    if (latest->shown) return latest->shown;
    // Taken before the worker got to it (the playback time jumped): converted here.
    std::lock_guard taking(takerMutex_);
    return convertForDisplay(*latest->decoded, latest->time, takerScaler_);
}

std::optional<double> PlaybackPipeline::nextVideoTime() const {
    std::lock_guard lock(mutex_);
    if (video_.empty()) return std::nullopt;
    return video_.front().time;
}

std::vector<DecodedAudio> PlaybackPipeline::takeAudio(double time) {
    std::lock_guard lock(mutex_);
    std::vector<DecodedAudio> out;
    while (!audio_.empty() && audio_.front().time < time) {
        out.push_back(std::move(audio_.front()));
        audio_.pop_front();
    }
    if (!out.empty()) changed_.notify_all();
    return out;
}

std::optional<double> PlaybackPipeline::nextAudioTime() const {
    std::lock_guard lock(mutex_);
    if (audio_.empty()) return std::nullopt;
    return audio_.front().time;
}

void PlaybackPipeline::setPlaybackTime(double time) {
    std::lock_guard lock(mutex_);
    playbackTime_ = time;
    changed_.notify_all();
}

void PlaybackPipeline::requestWake() {
    std::lock_guard lock(mutex_);
    wakeRequested_ = true;
}

bool PlaybackPipeline::holdsLiveCushion(double time) const {
    std::lock_guard lock(mutex_);
    if (ended_ || loadedEndLocked() - time >= liveCushion_ - epsilon) return true;
    // All the worker reads ahead, or decodes (both bounded in bytes), is all there will be.
    return playbackTime_ <= time + epsilon &&
           (queueFullLocked() || (packetsWaiting_ && videoBytes_ >= limits_.videoBytes));
}

void PlaybackPipeline::setWaiting(bool waiting) {
    std::lock_guard lock(mutex_);
    if (waiting == playerWaiting_) return;
    playerWaiting_ = waiting;
    if (waiting) {
        waitingSince_ = std::chrono::steady_clock::now();
        readAtWait_ = std::max({videoEnd_, videoLoadedEnd_, audioEnd_});
    } else {
        reopenedStuck_ = false; // the opening again brought what the player waited for
    }
    changed_.notify_all();
}

void PlaybackPipeline::seek(double time, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    seekRequest_ = {std::max(0.0, time), generation};
    seekPending_ = true;
    changed_.notify_all();
}

// ---- The worker --------------------------------------------------------------------------------

bool PlaybackPipeline::waitUntilPlayable(double seconds, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    progress_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        if (phase_ == Phase::Failed) return true;
        const bool seeking = seekRequest_ || seekToServe_;
        return phase_ == Phase::Ready && !seeking && (ended_ || bufferedEndLocked() - playbackTime_ >= seconds);
    });
    return phase_ == Phase::Ready;
}

void PlaybackPipeline::notify(bool always) {
    // Holding mutex_.
    progress_.notify_all();
    if (!always && !wakeRequested_) return;
    wakeRequested_ = false;
    if (wake_) wake_();
}

void PlaybackPipeline::fail(std::string message) {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Failed) return;
    core::log("[Player] cannot play: " + message + (lastFailure_ ? " (" + ffmpeg::errorText(lastFailure_) + ")" : std::string()));
    phase_ = Phase::Failed;
    error_ = std::move(message);
    notify(true);
}

void PlaybackPipeline::markEnded() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    if (seekToServe_) {
        servedSeek_ = *seekToServe_;
        seekToServe_.reset();
    }
    notify(true);
}

void PlaybackPipeline::run() {
    workerPipeline = this;
    ffmpeg::watchCertificateRefusals();
    if (auto ready = ffmpeg::ensureInitialized(); !ready) {
        // Which library is missing, and why, is for the log.
        core::log("[Player] " + ready.error());
        fail(librariesUnavailableText());
    } else if (open()) {
        readLoop();
    }
    close();
    workerPipeline = nullptr;
    finished_ = true;
}

int PlaybackPipeline::interruptCallback(void* opaque) {
    // A playlist over the bound, or too many requests, ends everything at once: the demuxer would
    // otherwise go on with the part it read and ask for each of its segments. A failure while
    // reading stops the demuxer before it skips to the next segment.
    auto* self = static_cast<PlaybackPipeline*>(opaque);
    if (self->abort_ || self->playlistTooLarge_ || self->tooManyOpens_ || self->openTimedOut_ || self->missingSegment_)
        return 1;
    if (self->reading_ && (self->dropped_ || self->stuck_)) return 1;
    if (self->nothingNew_) return 1;
    if (self->stopsForSeek()) {
        self->stoppedForSeek_ = true;
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    if (self->opening_ && now - self->openStarted_ > std::chrono::duration<double>(self->limits_.openSeconds)) {
        self->openTimedOut_ = true;
        return 1;
    }
    // A read is the one step of the worker that can wait for long: while it does, the pictures
    // read ahead are decoded, and a wait of the player that it leaves without media past the bound
    // ends it.
    if (self->readInProgress_ && self->limits_.resolveSelfWaits) {
        self->decodeWhileReading();
        std::lock_guard lock(self->mutex_);
        if (self->stuckLocked(now)) {
            self->stuck_ = true;
            return 1;
        }
    }
    return 0;
}

bool PlaybackPipeline::stopsForSeek() const {
    // A recorded playlist's reader moves to the target by opening its segment afresh: what it was
    // reading is of no use to it. (A progressive file's reader reads on from where it is, and a
    // stopped read would leave it failed.)
    return readInProgress_ && seekPending_ && readPlaylist_ && !live_;
}

void PlaybackPipeline::decodeWhileReading() {
    // FFmpeg asks a live playlist again and again until it gains a segment (a target duration and
    // more), and a segment may come slowly: the worker, inside that read, would decode nothing
    // meanwhile, and playback would wait for pictures read long before. They are decoded here, in
    // the read's checks for an interruption, as far as the look-ahead reaches.
    while (!waitingPackets_.empty() && !dropped_) {
        {
            std::lock_guard lock(mutex_);
            if (seekRequest_ || !pictureRoomLocked()) return;
        }
        decodeWaitingPacket();
    }
}

bool PlaybackPipeline::stuckLocked(std::chrono::steady_clock::time_point now) const {
    return limits_.resolveSelfWaits && playerWaiting_ && phase_ == Phase::Ready && now >= stuckDeadlineLocked();
}

std::chrono::steady_clock::time_point PlaybackPipeline::stuckDeadlineLocked() const {
    const auto bound = std::chrono::duration<double>(targetDuration_ + limits_.stuckSeconds);
    return std::max(waitingSince_, progressAt_) +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(bound);
}

void PlaybackPipeline::noteProgressLocked() {
    progressAt_ = std::chrono::steady_clock::now();
}

void PlaybackPipeline::noteMediaLocked(double end) {
    if (end > readAtWait_ + waitTailSeconds) noteProgressLocked();
}

bool PlaybackPipeline::countOpen() {
    const auto now = std::chrono::steady_clock::now();
    if (opening_ && ++opensWhileOpening_ > limits_.maximumOpens) tooManyOpens_ = true;
    recentOpens_.push_back(now);
    while (!recentOpens_.empty() && now - recentOpens_.front() > std::chrono::duration<double>(limits_.openWindowSeconds))
        recentOpens_.pop_front();
    if (recentOpens_.size() > limits_.maximumOpens) tooManyOpens_ = true;
    return !tooManyOpens_;
}

void PlaybackPipeline::noteFailure(int code) {
    if (abort_ || code == AVERROR_EXIT) return;
    lastFailure_ = code;
    if (reading_) dropped_ = true;
}

std::optional<std::string> PlaybackPipeline::boundFailure() const {
    if (refusedAddress_) return refusedAddressText();
    // A refused certificate is no break in the network: opening again would be refused too.
    if (ffmpeg::certificateRefusedOnThisThread()) return certificateRefusedText();
    if (playlistTooLarge_) return playlistTooLargeText();
    if (tooManyOpens_) return tooManyRequestsText();
    return std::nullopt;
}

int PlaybackPipeline::checkedOpen(AVFormatContext* format, AVIOContext** pb, const char* url, int flags, AVDictionary** options) {
    auto* self = static_cast<PlaybackPipeline*>(format->opaque);
    // Bytes in memory open nothing else; an address, and every playlist, segment or key it names,
    // must be http or https.
    if (self->source_.bytes || !url || !ffmpeg::isWebAddress(url)) {
        self->refusedAddress_ = true;
        return AVERROR(EPERM);
    }
    // Nothing is opened once reading has been stopped (a break, a wait that brought nothing, a
    // seek): the demuxer would skip on to the next segment.
    if (self->abort_ || (self->reading_ && (self->dropped_ || self->stuck_)) || self->stopsForSeek() ||
        !self->countOpen())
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
    // A recorded video's segment that its server cannot find will not be found by asking again; a
    // live stream's has expired.
    if (opened == AVERROR_HTTP_NOT_FOUND) {
        if (self->recordedSegments_.contains(address)) self->missingSegment_ = true;
        for (const auto& [playlistAddress, known] : self->playlists_)
            if (known.byIdentity.contains(known.identityOf(address))) self->expiredSegment_ = address;
    }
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

int PlaybackPipeline::checkedClose(AVFormatContext* format, AVIOContext* pb) {
    auto* self = static_cast<PlaybackPipeline*>(format->opaque);
    if (pb) {
        if (const auto found = self->opened_.find(pb->opaque); found != self->opened_.end()) {
            if (found->second.playlist) self->lastPlaylistEnded_ = found->second.endList;
            self->opened_.erase(found);
        }
    }
    return self->defaultClose_(format, pb);
}

int PlaybackPipeline::countedRead(void* opaque, std::uint8_t* buffer, int size) {
    PlaybackPipeline* self = workerPipeline;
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

std::int64_t PlaybackPipeline::countedSeek(void* opaque, std::int64_t offset, int whence) {
    PlaybackPipeline* self = workerPipeline;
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

int PlaybackPipeline::inspect(void* opaque, OpenedResource& resource) {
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
            noteSegmentRead(resource.address);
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
    if (auto replacement = takePlaylist(resource.address, resource.url, bytes)) bytes = std::move(*replacement);
    if (nothingNew_) return AVERROR_EXIT;
    resource.endList = bytes.find("#EXT-X-ENDLIST") != std::string::npos;
    return 0;
}

std::string PlaybackPipeline::identityOf(const std::string& address, SegmentIdentity identity) {
    if (identity == SegmentIdentity::address) return address;
    const std::string path = address.substr(0, address.find_first_of("?#"));
    if (identity == SegmentIdentity::path) return path;
    return path.substr(path.rfind('/') + 1);
}

std::optional<std::string> PlaybackPipeline::takePlaylist(const std::string& address, const std::string& url,
                                                          const std::string& text) {
    auto parsed = HLSPlaylist::parse(text);
    if (!parsed) return std::nullopt; // a master playlist: FFmpeg reads it as it is
    KnownPlaylist& known = playlists_[address];
    // Its segments' full addresses, resolved as FFmpeg resolves them (against where the playlist
    // was found): a live stream's, to know which of them was read last; a recorded video's, to
    // know a segment of it that cannot be found.
    KnownPlaylist now;
    const auto base = core::URL::parse(url);
    for (const auto& segment : parsed->segments()) {
        const auto resolved = base ? base->resolve(segment.uri) : std::nullopt;
        now.addresses.push_back(resolved ? resolved->absoluteString() : segment.uri);
    }
    // Segments are known by their names where those tell them apart, else by their paths, else by
    // their whole addresses.
    for (const auto identity : {SegmentIdentity::name, SegmentIdentity::path, SegmentIdentity::address}) {
        now.identity = identity;
        now.byIdentity.clear();
        for (std::size_t i = 0; i < now.addresses.size(); ++i)
            now.byIdentity.emplace(now.identityOf(now.addresses[i]), i);
        if (now.byIdentity.size() == now.addresses.size()) break;
    }
    const bool live = !parsed->isComplete() || live_;
    // A key whose IV is its segment's number would no longer decrypt a segment numbered again.
    if (live && text.find("#EXT-X-KEY") == std::string::npos) {
        known.renumbering = renumberingFor(known, now, *parsed);
    }
    known.playlist = std::move(*parsed);
    known.addresses = std::move(now.addresses);
    known.identity = now.identity;
    known.byIdentity = std::move(now.byIdentity);
    const HLSPlaylist& playlist = known.playlist;
    const auto& segments = playlist.segments();
    const auto& addresses = known.addresses;
    if (!live) {
        recordedSegments_.insert(addresses.begin(), addresses.end());
        known.addresses.clear();
        known.byIdentity.clear();
        // FFmpeg's reader finds nothing after a seek in fragmented MPEG-4 segments (those after a
        // map): the worker opens the segment that holds the target itself (moveInputTo).
        if (text.find("#EXT-X-MAP") != std::string::npos) fragmented_ = true;
    }
    {
        std::lock_guard lock(mutex_);
        targetDuration_ = std::max(targetDuration_, playlist.targetDuration());
    }
    if (!playlist.isComplete()) {
        // The cushion of a live start: its newest segments (a playlist that has fewer yet counts
        // the rest at its target duration), or its longest segment and a few seconds more.
        double cushion = 0, longest = playlist.targetDuration();
        std::size_t counted = 0;
        for (auto segment = segments.rbegin(); segment != segments.rend() && counted < liveStartSegments;
             ++segment, ++counted) {
            cushion += segment->duration;
            longest = std::max(longest, segment->duration);
        }
        cushion += static_cast<double>(liveStartSegments - counted) * playlist.targetDuration();
        std::lock_guard lock(mutex_);
        liveCushion_ = std::min(cushion, longest + liveCushionBeyondSegment);
    }

    // Only its first reading while the stream is opened again: later ones are FFmpeg's reloads.
    if (reopeningLive_ && reopenedPlaylists_.insert(address).second) {
        // A live stream opened again goes on after the last segment read; when that one has left
        // the playlist, from where a live stream opened afresh starts.
        std::size_t first = segments.size() > liveStartSegments ? segments.size() - liveStartSegments : 0;
        if (known.lastRead && !segments.empty()) {
            const std::int64_t index = known.lastRead->first - known.renumbering - segments.front().sequence;
            if (index >= 0 && index < static_cast<std::int64_t>(segments.size()) &&
                known.identityOf(addresses[static_cast<std::size_t>(index)]) ==
                    known.identityOf(known.lastRead->second)) {
                first = static_cast<std::size_t>(index) + 1;
                if (first >= segments.size()) {
                    nothingNew_ = true;
                    liveEnded_ = playlist.isComplete();
                    return std::nullopt;
                }
            }
        }
        return playlist.excerpt(first, segments.size(), playlist.isComplete(), known.renumbering);
    }
    // FFmpeg's reloads of a live playlist numbered again are handed the numbers that follow on.
    if (live && known.renumbering != 0)
        return playlist.excerpt(0, segments.size(), playlist.isComplete(), known.renumbering);
    if (!playlist.isComplete()) return std::nullopt;
    const auto runs = playlist.runs();
    if (!openedOnce_ && partStarts_.empty() && runs.size() > 1) {
        for (const auto& run : runs) partStarts_.push_back(run.start);
        recordedDuration_ = playlist.duration();
        part_ = 0;
    }
    // Read a part at a time: each part on its own has no discontinuity.
    const bool byParts = !partStarts_.empty() && runs.size() == partStarts_.size() && part_ < runs.size();
    std::size_t first = byParts ? runs[part_].first : 0;
    const std::size_t end = byParts ? runs[part_].end : segments.size();
    // Opened at a segment of its own choosing: from the one that holds that time.
    if (startAt_) {
        while (first + 1 < end && segments[first + 1].start <= *startAt_ + epsilon) ++first;
    }
    if (!byParts && first == 0) return std::nullopt;
    return playlist.excerpt(first, end, true);
}

std::int64_t PlaybackPipeline::renumberingFor(const KnownPlaylist& before, const KnownPlaylist& now,
                                              const HLSPlaylist& playlist) {
    // A packager that starts again numbers its segments from 0 (or anew, further on), with no
    // mark: FFmpeg would wait for the numbers to come round to where it was, or go back to
    // segments read long ago. A segment listed before and now (known by what tells the segments
    // of both apart) keeps the number it had; when none is, numbers that went back start again,
    // and the new segments follow on from those before.
    const auto& earlier = before.playlist.segments();
    const auto& segments = playlist.segments();
    if (earlier.empty() || segments.empty()) return before.renumbering;
    const SegmentIdentity identity = std::min(before.identity, now.identity);
    std::map<std::string, std::size_t> listedBefore;
    for (std::size_t i = 0; i < before.addresses.size(); ++i)
        listedBefore.emplace(identityOf(before.addresses[i], identity), i);
    for (std::size_t i = 0; i < now.addresses.size(); ++i) {
        const auto found = listedBefore.find(identityOf(now.addresses[i], identity));
        if (found == listedBefore.end()) continue;
        return earlier[found->second].sequence + before.renumbering - segments[i].sequence;
    }
    const std::int64_t last = earlier.back().sequence + before.renumbering;
    if (segments.front().sequence + before.renumbering <= last) return last + 1 - segments.front().sequence;
    return before.renumbering;
}

void PlaybackPipeline::noteSegmentRead(const std::string& address) {
    // The segment a live stream read last (its number as FFmpeg was handed it), so that opening it
    // again goes on after it. FFmpeg reads a segment at the address its playlist gave it last: the
    // playlist that lists that address is the one read, whatever other playlists (another variant's)
    // hold a segment of the same name; an address listed nowhere is known by what identifies it.
    const auto note = [&](KnownPlaylist& known, std::size_t index) {
        const auto& segment = known.playlist.segments()[index];
        known.lastRead = {segment.sequence + known.renumbering, address}; // segments are read in order
    };
    bool listed = false;
    for (auto& [playlistAddress, known] : playlists_) {
        const auto found = std::find(known.addresses.begin(), known.addresses.end(), address);
        if (found == known.addresses.end()) continue;
        note(known, static_cast<std::size_t>(found - known.addresses.begin()));
        listed = true;
    }
    if (listed) return;
    for (auto& [playlistAddress, known] : playlists_) {
        const auto found = known.byIdentity.find(known.identityOf(address));
        if (found != known.byIdentity.end()) note(known, found->second);
    }
}

bool PlaybackPipeline::open() {
    if (!source_.bytes && !ffmpeg::isWebAddress(source_.url)) {
        fail(refusedAddressText());
        return false;
    }
    const auto problem = openInput();
    if (abort_) return false;
    if (problem) {
        fail(*problem);
        return false;
    }
    takeTracks();
    {
        std::lock_guard lock(mutex_);
        if (videoDecoder_) {
            info_.width = videoDecoder_->context->width;
            info_.height = videoDecoder_->context->height;
        }
        if (!partStarts_.empty()) info_.duration = recordedDuration_;
        else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
            info_.duration = seconds(format_->duration, AV_TIME_BASE_Q);
        live_ = !info_.duration;
        if (live_ && !readPlaylist_) liveCushion_ = limits_.forwardSeconds;
    }
    openedOnce_ = true;
    startConverter();
    reading_ = true;
    return true;
}

void PlaybackPipeline::takeTracks() {
    std::lock_guard lock(mutex_);
    videoInUse_ = videoDecoder_ != nullptr;
    audioInUse_ = audioDecoder_ != nullptr;
    info_.hasVideo = info_.hasVideo || videoInUse_;
    info_.hasAudio = info_.hasAudio || audioInUse_;
    // Opened: a wait of the player counts its bound from here, not from before the retries.
    progressAt_ = std::chrono::steady_clock::now();
}

void PlaybackPipeline::startConverter() {
    if (!videoDecoder_ || converter_.joinable()) return;
    converterDone_ = false;
    converter_ = std::thread([this] { convertLoop(); });
}

std::optional<std::string> PlaybackPipeline::openInput() {
    format_ = avformat_alloc_context();
    if (!format_) return failureText(AVERROR(ENOMEM));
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
        // Opened again, a live stream is handed the segments it should start with (takePlaylist).
        if (reopeningLive_) av_dict_set(&options, "live_start_index", "0", 0);
    }
    nothingNew_ = false;
    liveEnded_ = false;
    refusedSeek_ = false;
    reopenedPlaylists_.clear();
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
        if (missingSegment_) return missingPartText();
        if (openTimedOut_) return failureText(AVERROR(ETIMEDOUT));
        if (refusedSeek_) return cannotSeekText();
        return code == AVERROR(EINVAL) ? unsupportedText() : failureText(code);
    };
    if (opened < 0) {
        opening_ = false;
        return openFailure(opened);
    }
    if (source_.bytes && !ffmpeg::isSoundFileFormat(format_->iformat->name)) {
        opening_ = false;
        return unsupportedText();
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

    auto openDecoder = [&](AVMediaType type) -> std::unique_ptr<Decoder> {
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(format_, type, -1, -1, &codec, 0);
        if (index < 0 || !codec) return nullptr;
        auto decoder = std::make_unique<Decoder>();
        decoder->streamIndex = index;
        decoder->stream = format_->streams[index];
        decoder->context.reset(avcodec_alloc_context3(codec));
        if (avcodec_parameters_to_context(decoder->context.get(), decoder->stream->codecpar) < 0) return nullptr;
        decoder->context->thread_count = type == AVMEDIA_TYPE_VIDEO ? 4 : 1;
        if (avcodec_open2(decoder->context.get(), codec, nullptr) < 0) return nullptr;
        if (decoder->stream->avg_frame_rate.num > 0 && decoder->stream->avg_frame_rate.den > 0)
            decoder->frameDuration = 1.0 / av_q2d(decoder->stream->avg_frame_rate);
        return decoder;
    };
    videoDecoder_ = openDecoder(AVMEDIA_TYPE_VIDEO);
    audioDecoder_ = openDecoder(AVMEDIA_TYPE_AUDIO);
    if (audioDecoder_) {
        // Sound at an absurd rate or with too many channels is not played (a rate still unknown
        // here is checked on every decoded frame).
        const AVCodecContext& sound = *audioDecoder_->context;
        const bool rateKnown = sound.sample_rate != 0, channelsKnown = sound.ch_layout.nb_channels != 0;
        if ((rateKnown || channelsKnown) &&
            !ffmpeg::isSoundFormatInBounds(rateKnown ? sound.sample_rate : ffmpeg::minimumSampleRate,
                                           channelsKnown ? sound.ch_layout.nb_channels : 1))
            audioDecoder_.reset();
    }
    if (!videoDecoder_ && !audioDecoder_) return unsupportedText();
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const bool used = (videoDecoder_ && videoDecoder_->streamIndex == static_cast<int>(i)) ||
                          (audioDecoder_ && audioDecoder_->streamIndex == static_cast<int>(i));
        if (!used) format_->streams[i]->discard = AVDISCARD_ALL;
    }
    origin_ = format_->start_time != AV_NOPTS_VALUE ? seconds(format_->start_time, AV_TIME_BASE_Q) : 0;
    // A part of a recorded playlist starts where the parts before it end.
    if (part_ < partStarts_.size()) origin_ -= partStarts_[part_];
    timeline_ = 0;
    timelineShift_ = 0;
    return std::nullopt;
}

void PlaybackPipeline::closeInput() {
    videoDecoder_.reset();
    audioDecoder_.reset();
    if (format_) avformat_close_input(&format_);
    format_ = nullptr;
    bytesInput_.reset();
    opened_.clear();
}

void PlaybackPipeline::close() {
    reading_ = false;
    closeInput();
}

bool PlaybackPipeline::endedEarly() const {
    // Holding mutex_. A playlist's stated durations are rounded, so only a clear shortfall counts.
    const auto expected = expectedEnd();
    if (source_.bytes || !expected) return false;
    const double end = std::max(info_.hasVideo ? videoEnd_ : 0.0, info_.hasAudio ? audioEnd_ : 0.0);
    return end + std::max(1.0, 0.05 * *expected) < *expected;
}

std::optional<double> PlaybackPipeline::expectedEnd() const {
    if (part_ + 1 < partStarts_.size()) return partStarts_[part_ + 1];
    return info_.duration;
}

std::size_t PlaybackPipeline::partAt(double time) const {
    std::size_t part = 0;
    while (part + 1 < partStarts_.size() && partStarts_[part + 1] <= time + epsilon) ++part;
    return part;
}

bool PlaybackPipeline::openNextPart() {
    // The next part follows on at once, with decoders of its own (and tracks of its own: sound
    // alone, or pictures whose sound has gone); its sound that overlaps what is queued of the part
    // before is cut.
    reading_ = false;
    closeInput();
    ++part_;
    dropped_ = false;
    const auto problem = openInput();
    if (abort_) return false;
    if (auto bound = boundFailure()) {
        fail(*bound);
        return false;
    }
    if (missingSegment_) return stopAtGap();
    // Not opened as it should: a break, waited out as any other.
    if (problem) return recover();
    double videoResume = 0, audioResume = 0;
    {
        std::lock_guard lock(mutex_);
        readToEnd_ = false;
        // A track the part before did not have takes up where that part ends, not where the track
        // last ended: it holds back nothing that has played.
        const double partStart = partStarts_[part_];
        if (videoDecoder_ && !videoInUse_) videoEnd_ = videoLoadedEnd_ = std::max(videoEnd_, partStart);
        if (audioDecoder_ && !audioInUse_) audioEnd_ = std::max(audioEnd_, partStart);
        videoResume = videoEnd_;
        audioResume = audioEnd_;
    }
    takeTracks();
    startConverter();
    if (audioDecoder_) audioDecoder_->skipBefore = audioResume;
    if (videoDecoder_) videoDecoder_->nextTime = videoResume;
    reading_ = true;
    return true;
}

bool PlaybackPipeline::recover(bool atOnce) {
    // The source broke off: what is queued stays, and it is opened again after a pause, for as
    // long as the attempts last. The player meanwhile plays what is queued and then waits.
    // Pictures read and not decoded go with the decoders: they are read again from where the
    // decoded ones end.
    reading_ = false;
    inputEnded_ = false;
    dropWaitingPackets();
    if (source_.bytes) {
        fail(failureText(lastFailure_ ? lastFailure_ : AVERROR(EIO)));
        return false;
    }
    Info before;
    bool videoBefore = false, audioBefore = false; // the tracks of what was read
    double videoResume = 0, audioResume = 0;
    {
        std::lock_guard lock(mutex_);
        readToEnd_ = false;
        before = info_;
        videoBefore = videoInUse_;
        audioBefore = audioInUse_;
        videoResume = videoEnd_;
        audioResume = audioEnd_;
    }
    bool polling = false; // the live playlist answered with nothing new: asked again, not retried
    // A live stream stalled for longer than it may be ends here, and so does one that the player
    // has waited for without media past the bound twice (asking for its playlist again is the
    // opening again that the first time calls for).
    const auto stalledTooLong = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (!stalledSince_) stalledSince_ = now;
        bool waitedTwice = false;
        {
            std::lock_guard lock(mutex_);
            if (stuckLocked(now)) {
                waitedTwice = std::exchange(reopenedStuck_, true);
                noteProgressLocked(); // the bound counts again from here
            }
        }
        if (!waitedTwice && now - *stalledSince_ <= std::chrono::duration<double>(limits_.liveStallSeconds))
            return false;
        fail(liveStoppedText());
        return true;
    };
    for (;;) {
        closeInput();
        if (expiredSegment_) {
            // A segment of a live playlist that has left its server (a playlist served stale while
            // the packager went on) is passed over, as read: the playlist is asked for again for
            // what follows, not retried as a break.
            noteSegmentRead(*expiredSegment_);
            expiredSegment_.reset();
            polling = true;
            if (stalledTooLong()) return false;
        }
        if (retryAttempt_ >= limits_.retries) {
            fail(isServerAnswer(lastFailure_) ? failureText(lastFailure_) : connectionLostText());
            return false;
        }
        double delay = livePollDelay();
        if (!polling) {
            delay = std::min(limits_.longestRetryDelay, limits_.firstRetryDelay * std::pow(2.0, retryAttempt_));
            ++retryAttempt_;
        }
        if (std::exchange(atOnce, false)) delay = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::duration<double>(delay), [&] { return abort_.load(); });
        }
        if (abort_) return false;
        dropped_ = false;
        reopeningLive_ = !before.duration;
        const auto problem = openInput();
        reopeningLive_ = false;
        if (abort_) return false;
        if (auto bound = boundFailure()) {
            fail(*bound);
            return false;
        }
        if (missingSegment_) return stopAtGap();
        polling = nothingNew_;
        if (nothingNew_) {
            // Nothing after what was read: a complete playlist has ended, a live one has stalled
            // (its server or broadcaster catching up) and is asked for again, for a while.
            if (liveEnded_) {
                markEnded();
                return true;
            }
            if (stalledTooLong()) return false;
            continue;
        }
        if (problem) continue;
        const bool sameStreams = (videoDecoder_ != nullptr) == videoBefore && (audioDecoder_ != nullptr) == audioBefore;
        const bool nowOnDemand = format_->duration != AV_NOPTS_VALUE && format_->duration > 0;
        if (!before.duration && nowOnDemand && !readPlaylist_) {
            // The live stream has ended meanwhile: so has playback.
            markEnded();
            return true;
        }
        // Recorded media opened again is the same media; a broadcast may come back with other
        // tracks (its sound gone).
        if (before.duration && (!sameStreams || !nowOnDemand)) continue;
        takeTracks();
        startConverter();
        if (before.duration) {
            resumeAt(videoResume, audioResume);
        } else {
            // A live stream goes on with what follows what was read (a playlist complete now, to its
            // end), its times following on from what is queued.
            rebaseTo_ = std::max(before.hasVideo ? videoResume : 0.0, before.hasAudio ? audioResume : 0.0);
        }
        reading_ = true;
        return true;
    }
}

double PlaybackPipeline::livePollDelay() const {
    // As FFmpeg asks a live playlist again that had nothing new: after half its target duration.
    double target = 0;
    for (const auto& [url, known] : playlists_) target = std::max(target, known.playlist.targetDuration());
    return std::clamp(target / 2, limits_.firstRetryDelay, limits_.longestRetryDelay);
}

void PlaybackPipeline::resumeAt(double videoTime, double audioTime) {
    double from = 0;
    if (videoDecoder_ && audioDecoder_) from = std::min(videoTime, audioTime);
    else from = videoDecoder_ ? videoTime : audioTime;
    // Opened afresh, the demuxer is at the start: where it refuses the seek, what lies before the
    // resumption is read and dropped.
    if (from > epsilon) {
        if (fragmented_) moveInputTo(from);
        else seekInput(inputTimestamp(from));
    }
    if (videoDecoder_) {
        // The picture that ended there, decoded again, ends there give or take the rounding of
        // its time: it is not queued a second time.
        videoDecoder_->skipBefore = videoTime + videoDecoder_->frameDuration / 2;
        videoDecoder_->nextTime = videoTime;
    }
    if (audioDecoder_) {
        audioDecoder_->skipBefore = audioTime;
        audioDecoder_->nextTime = audioTime;
    }
}

bool PlaybackPipeline::queueFullLocked() const {
    // Read ahead until every stream that holds the others back has the look-ahead, up to a hard
    // limit of four times it (a stream that has fallen silent is not waited for without end) and
    // of the bytes held. A live stream reads as far ahead as its cushion, when that is further.
    const double forward = info_.duration ? limits_.forwardSeconds : std::max(limits_.forwardSeconds, liveCushion_);
    const double videoAhead = std::max(videoEnd_, videoLoadedEnd_) - playbackTime_, audioAhead = audioEnd_ - playbackTime_;
    const auto [video, audio] = tracksHoldingBackLocked();
    double least = 0, most = 0;
    if (video && audio) {
        least = std::min(videoAhead, audioAhead);
        most = std::max(videoAhead, audioAhead);
    } else {
        least = most = video ? videoAhead : audioAhead;
    }
    return least >= forward || most >= 4 * forward || waitingPacketBytes_ >= limits_.packetBytes;
}

PlaybackPipeline::QueuedPicture* PlaybackPipeline::pictureToConvertLocked() {
    const std::size_t ahead = std::min(video_.size(), limits_.convertedPictures);
    for (std::size_t i = 0; i < ahead; ++i)
        if (!video_[i].shown && !video_[i].unconvertible && video_[i].number != converting_) return &video_[i];
    return nullptr;
}

void PlaybackPipeline::convertLoop() {
    // The first pictures of the queue are converted for display here, as soon as they are queued:
    // on the worker, a picture waited behind decoding and reading, which under load can take longer
    // than a picture lasts, and the main thread then converted it itself and came late to the next.
    std::unique_lock lock(mutex_);
    while (!abort_) {
        QueuedPicture* picture = pictureToConvertLocked();
        if (!picture) {
            changed_.wait(lock);
            continue;
        }
        ffmpeg::FramePtr frame(av_frame_clone(picture->decoded.get()));
        const std::uint64_t number = picture->number;
        const double time = picture->time;
        converting_ = number;
        lock.unlock();
        VideoFramePtr shown = frame ? convertForDisplay(*frame, time, scaler_) : nullptr;
        frame.reset();
        lock.lock();
        converting_.reset();
        for (QueuedPicture& queued : video_) {
            if (queued.number != number) continue;
            if (queued.shown) break;
            if (!shown) {
                queued.unconvertible = true; // not tried again: the one who takes it tries once more
                break;
            }
            // The picture is kept converted only: its decoded form goes back to the decoder.
            videoBytes_ = videoBytes_ - queued.bytes + shown->byteCount();
            queued.bytes = shown->byteCount();
            queued.shown = std::move(shown);
            queued.decoded.reset();
            break;
        }
    }
    lock.unlock();
    converterDone_ = true;
}

VideoFramePtr PlaybackPipeline::convertForDisplay(const AVFrame& frame, double time, ffmpeg::SwsPtr& scaler) const {
    const int width = frame.width, height = frame.height;
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, static_cast<AVPixelFormat>(frame.format), width, height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return nullptr;
    // Every byte written below, in a buffer of an earlier picture where one is free.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    auto picture = VideoFrame::forOverwrite(width, height, time, pictureBuffers_->take(bytes), bytes);
    if (!picture) return nullptr;
    std::uint8_t* destination[1] = {picture->data()};
    const int destinationStride[1] = {picture->bytesPerRow()};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, height, destination, destinationStride);
    return picture;
}

bool PlaybackPipeline::pictureRoomLocked() const {
    // Pictures are decoded up to the look-ahead while they fit under the ceiling; one always fits.
    return video_.empty() || (videoEnd_ - playbackTime_ < limits_.forwardSeconds && videoBytes_ < limits_.videoBytes);
}

std::optional<PlaybackPipeline::Work> PlaybackPipeline::waitForWork() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (abort_) return std::nullopt;
        if (seekRequest_) {
            const auto [time, generation] = *seekRequest_;
            seekRequest_.reset();
            seekPending_ = false;
            lock.unlock();
            performSeek(time, generation);
            lock.lock();
            continue;
        }
        if (phase_ == Phase::Failed) return std::nullopt;
        if (atGap_) {
            // Everything before the gap is queued: the failure is said once the player has played
            // it and waits.
            if (playerWaiting_) return Work::FailAtGap;
            changed_.wait(lock);
            continue;
        }
        if (packetsWaiting_ && pictureRoomLocked()) return Work::Decode;
        if (inputEnded_ && !packetsWaiting_) return Work::FinishInput;
        if (!ended_ && !inputEnded_ && !queueFullLocked()) return Work::Read;
        if (auto work = selfWaitWorkLocked()) return work;
        // While the player waits, the worker wakes for the bound on its wait.
        if (playerWaiting_ && limits_.resolveSelfWaits) changed_.wait_until(lock, stuckDeadlineLocked());
        else changed_.wait(lock);
    }
}

std::optional<PlaybackPipeline::Work> PlaybackPipeline::selfWaitWorkLocked() {
    // The player waits, and the worker has nothing to do: its own bounds hold back what the player
    // waits for. Pictures read and not decoded are decoded past the look-ahead (within the ceiling
    // in bytes), so that what was read ends and its end is handled: a live stream that the player
    // waits on for the cushion it rebuilds is opened again there. With none, the source is read
    // past the read-ahead. Nothing else that could end the wait: once the bound has passed, the
    // source is opened again.
    if (!limits_.resolveSelfWaits || !playerWaiting_ || ended_) return std::nullopt;
    if (packetsWaiting_ && videoBytes_ < limits_.videoBytes) return Work::Decode;
    if (!inputEnded_ && waitingPacketBytes_ < limits_.packetBytes) return Work::Read;
    if (stuckLocked(std::chrono::steady_clock::now())) return Work::Reopen;
    return std::nullopt;
}

std::int64_t PlaybackPipeline::inputTimestamp(double time) const {
    // Not before the first time stamp of a stream in use: FFmpeg's HLS reader refuses a target
    // before the first packet it read (sound that starts before the pictures, as ffmpeg's HLS
    // muxer writes pictures without B-frames).
    auto stamp = static_cast<std::int64_t>(std::llround((time + origin_) * AV_TIME_BASE));
    for (const Decoder* decoder : {videoDecoder_.get(), audioDecoder_.get()}) {
        if (!decoder || decoder->stream->start_time == AV_NOPTS_VALUE) continue;
        const double start = seconds(decoder->stream->start_time, decoder->stream->time_base);
        stamp = std::max(stamp, static_cast<std::int64_t>(std::ceil(start * AV_TIME_BASE)));
    }
    return stamp;
}

bool PlaybackPipeline::seekInput(std::int64_t stamp) {
    return avformat_seek_file(format_, -1, INT64_MIN, stamp, stamp, 0) >= 0 ||
           av_seek_frame(format_, -1, stamp, AVSEEK_FLAG_BACKWARD) >= 0;
}

bool PlaybackPipeline::moveInputTo(double time) {
    if (fragmented_) {
        // The playlist opened again from the segment that holds `time`, on the timeline it had:
        // the segments' time stamps follow on from those before them.
        const double origin = origin_;
        startAt_ = time;
        const bool opened = reopenAtStart();
        startAt_.reset();
        origin_ = origin;
        return opened;
    }
    const std::int64_t target = inputTimestamp(time);
    return seekInput(target) || seekInput(std::max(inputTimestamp(0), target - AV_TIME_BASE)) || reopenAtStart();
}

bool PlaybackPipeline::reopenAtStart() {
    reading_ = false;
    closeInput();
    dropped_ = false;
    const auto problem = openInput();
    if (abort_) return false;
    if (problem) {
        fail(*problem);
        return false;
    }
    takeTracks(); // a part may hold other tracks than the one read before
    startConverter();
    reading_ = true;
    return true;
}

bool PlaybackPipeline::stopAtGap() {
    // A segment of a recorded video is missing: nothing more is read until a seek, and what was
    // queued before it plays.
    if (!failureAtGap_) failureAtGap_ = missingPartText();
    reading_ = false;
    inputEnded_ = false;
    dropWaitingPackets();
    closeInput();
    std::lock_guard lock(mutex_);
    atGap_ = true;
    changed_.notify_all();
    return true;
}

void PlaybackPipeline::performSeek(double time, std::uint64_t generation) {
    // At the very end there may be nothing to seek to: a little before it there is. A seek that
    // the demuxer still refuses leaves it where it was, so the source is then read again from its
    // start, what lies before the target dropped; when it cannot be opened again, the pipeline
    // fails with the reason (and the player hears that the seek did not finish).
    // The opens a user's seeks cause are no runaway playlist: the bound counts from here.
    recentOpens_.clear();
    // A missing segment is met again only if the seek's target lies behind it.
    if (missingSegment_.exchange(false) || failureAtGap_) {
        failureAtGap_.reset();
        {
            std::lock_guard lock(mutex_);
            atGap_ = false;
        }
        if (!format_ && !reopenAtStart()) return;
    }
    // A recorded playlist read a part at a time: the part that holds the target is opened first.
    if (const std::size_t part = partAt(time); part != part_) {
        part_ = part;
        cleanEarlyEnd_.reset();
        if (!reopenAtStart()) return;
    }
    if (!moveInputTo(time)) return;
    startOver(time);
    // Where the seek went, until a packet read after it shows that the server could go there (a
    // progressive file), or that the playlist's segment it went to holds it.
    seekBeingRead_ = std::pair{time, generation};
    seekReadFromStart_ = false;
    if (readPlaylist_) seekLanding_ = std::pair{time, 0};
    std::lock_guard lock(mutex_);
    seekToServe_ = generation;
    reopenedStuck_ = false;
    noteProgressLocked();
}

void PlaybackPipeline::startOver(double time) {
    for (Decoder* decoder : {videoDecoder_.get(), audioDecoder_.get()}) {
        if (!decoder) continue;
        avcodec_flush_buffers(decoder->context.get());
        decoder->skipBefore = time;
        decoder->nextTime = time;
        decoder->showHeld = true;
        av_frame_unref(decoder->held.get());
    }
    dropWaitingPackets();
    inputEnded_ = false;
    std::lock_guard lock(mutex_);
    readToEnd_ = false;
    video_.clear();
    videoBytes_ = 0;
    audio_.clear();
    videoEnd_ = videoLoadedEnd_ = audioEnd_ = playbackTime_ = readAtWait_ = time;
    ended_ = false;
}

bool PlaybackPipeline::landedAfterTarget(const AVPacket& packet) {
    // FFmpeg's reader of a playlist goes to the segment that holds the target by the lengths the
    // playlist states: where they understate the media, that segment starts after the target, and
    // its first picture would stand for a time it does not show. The input is moved back by as
    // far as it went past, and a target duration more each time, until the first picture read is
    // at or before the target (a few times at most; then from the start).
    const Decoder* placing = videoDecoder_ ? videoDecoder_.get() : audioDecoder_.get();
    if (!placing || packet.stream_index != placing->streamIndex) return false;
    const auto [target, attempts] = *seekLanding_;
    const std::int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    const double time = stamp == AV_NOPTS_VALUE ? target : seconds(stamp, placing->stream->time_base) - origin_;
    if (time <= target + placing->frameDuration / 2 + epsilon) {
        seekLanding_.reset();
        return false;
    }
    constexpr int attemptsBeforeTheStart = 3;
    const double back = (time - target) + (attempts + 1) * std::max(1.0, targetDuration_);
    const double from = attempts < attemptsBeforeTheStart ? std::max(0.0, target - back) : 0.0;
    seekLanding_ = std::pair{target, attempts + 1};
    if (from <= epsilon) seekLanding_.reset(); // the start holds it
    core::log("[Player] a seek to " + std::to_string(target) + " s went on at " + std::to_string(time) +
              " s: going back to " + std::to_string(from) + " s");
    if (!moveInputTo(from)) return true;
    startOver(target);
    return true;
}

void PlaybackPipeline::correctDurationLocked(double end) {
    if (info_.duration && partStarts_.empty() && !source_.bytes) info_.duration = end;
}

void PlaybackPipeline::followLongerMediaLocked(double end) {
    // Past the stated duration by more than a playlist's rounding of its lengths, the media has
    // proved longer than it says: from then on its duration is as far as it has gone.
    if (!info_.duration || end <= *info_.duration) return;
    if (!outgrewDuration_ && end <= *info_.duration + statedLengthRounding) return;
    outgrewDuration_ = true;
    correctDurationLocked(end);
}

void PlaybackPipeline::queueHeldPicture() {
    // A seek to the very end drops every picture, as each ends at or before it: the last of them
    // is shown rather than none.
    Decoder* decoder = videoDecoder_.get();
    if (!decoder || !decoder->skipBefore || !decoder->showHeld || !decoder->held->buf[0]) return;
    decoder->skipBefore.reset();
    queueVideo(decoder->held.get(), decoder->heldTime, decoder->heldDuration);
    av_frame_unref(decoder->held.get());
}

void PlaybackPipeline::readLoop() {
    auto packet = ffmpeg::makePacket();
    while (auto work = waitForWork()) {
        if (*work == Work::Decode) {
            decodeWaitingPacket();
            continue;
        }
        if (*work == Work::FinishInput) {
            if (!finishInput()) return;
            continue;
        }
        if (*work == Work::Reopen) {
            if (!reopenStuck()) return;
            continue;
        }
        if (*work == Work::FailAtGap) {
            fail(failureAtGap_.value_or(missingPartText()));
            return;
        }
        readInProgress_ = true;
        const int result = av_read_frame(format_, packet.get());
        readInProgress_ = false;
        if (abort_) return;
        if (auto bound = boundFailure()) {
            fail(*bound);
            return;
        }
        if (std::exchange(stoppedForSeek_, false) && result < 0) continue; // the seek is served next
        if (missingSegment_) {
            // The 404 is no break. What was read before the missing segment is decoded and played,
            // with what the demuxer still holds of the segment before it (it hands out a packet
            // only once the next one starts, or once reading has failed); the failure is said when
            // playback comes to the gap (Work::FailAtGap).
            dropped_ = false;
            if (result >= 0) {
                takePacket(packet.get());
                continue;
            }
            constexpr int heldPackets = 64;
            for (int held = 0; held < heldPackets && av_read_frame(format_, packet.get()) >= 0; ++held)
                takePacket(packet.get());
            failureAtGap_ = missingPartText();
            endInput();
            continue;
        }
        if (result < 0 && refusedSeek_) {
            // Reading on needs a seek the server cannot make. After a seek back, the source is read
            // again from its start, once, and the seek made there (forwards, reading through);
            // otherwise opening again would need it too.
            if (seekBeingRead_ && !seekReadFromStart_) {
                const auto [time, generation] = *seekBeingRead_;
                if (!reopenAtStart()) return;
                performSeek(time, generation);
                seekReadFromStart_ = true;
                continue;
            }
            fail(cannotSeekText());
            return;
        }
        if (stuck_) {
            av_packet_unref(packet.get());
            if (!reopenStuck()) return;
            continue;
        }
        if (result >= 0) seekBeingRead_.reset();
        if (result >= 0 && seekLanding_ && landedAfterTarget(*packet)) {
            av_packet_unref(packet.get());
            continue;
        }
        if (dropped_) {
            av_packet_unref(packet.get());
            if (!recover()) return;
            continue;
        }
        if (result == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (result == AVERROR_EOF || (result < 0 && format_->pb && avio_feof(format_->pb) && !format_->pb->error)) {
            endInput();
            continue;
        }
        if (result < 0) {
            if (source_.bytes) {
                fail(failureText(result));
                return;
            }
            noteFailure(result);
            if (!recover()) return;
            continue;
        }
        takePacket(packet.get());
    }
}

void PlaybackPipeline::endInput() {
    inputEnded_ = true;
    std::lock_guard lock(mutex_);
    readToEnd_ = true;
}

void PlaybackPipeline::takePacket(AVPacket* packet) {
    rebaseOn(packet);
    if (live_) followTimeline(packet);
    if (videoDecoder_ && videoDecoder_->streamIndex == packet->stream_index) keepVideoPacket(packet);
    else if (audioDecoder_ && audioDecoder_->streamIndex == packet->stream_index) decode(*audioDecoder_, packet);
    av_packet_unref(packet);
}

bool PlaybackPipeline::reopenStuck() {
    // The player's wait brought no media within the bound, with nothing of the worker's own in
    // flight that could bring it: the source is opened again (from where the queues end, or after
    // the last segment read). The same again before the player's wait has ended fails, saying so:
    // a few pictures trickling in meanwhile are no recovery.
    stuck_ = false;
    bool again = false;
    {
        std::lock_guard lock(mutex_);
        again = std::exchange(reopenedStuck_, true);
    }
    if (again) {
        fail(live_ ? liveStoppedText() : noMediaText());
        return false;
    }
    core::log("[Player] waited without media past the bound: opening the source again");
    return recover(); // opened again, the bound counts from there (takeTracks)
}

bool PlaybackPipeline::finishInput() {
    inputEnded_ = false;
    for (Decoder* decoder : {videoDecoder_.get(), audioDecoder_.get()})
        if (decoder) decode(*decoder, nullptr);
    queueHeldPicture();
    if (failureAtGap_) return stopAtGap();
    if (phase() == Phase::Opening) {
        fail(unsupportedText());
        return false;
    }
    bool early = false, live = false;
    double end = 0;
    {
        std::lock_guard lock(mutex_);
        early = endedEarly();
        live = !info_.duration;
        end = std::max(videoEnd_, audioEnd_);
    }
    // A live stream ends when its playlist says so; otherwise it broke off.
    if (live && readPlaylist_ && !lastPlaylistEnded_) return recover();
    // An end well before the stated duration (or the end of the part read) is a break, unless
    // opening again ends at the same place without any failure: then the media is shorter than it
    // says.
    if (early && !(cleanEarlyEnd_ && end <= *cleanEarlyEnd_ + epsilon)) {
        // Nothing failed: opened again at once, so that the answer comes while the player still
        // has the look-ahead to play.
        cleanEarlyEnd_ = end;
        return recover(true);
    }
    if (early && partStarts_.empty()) {
        // The media is shorter than its playlist says: its duration is where it ends.
        std::lock_guard lock(mutex_);
        correctDurationLocked(end);
    }
    if (part_ + 1 < partStarts_.size()) {
        cleanEarlyEnd_.reset();
        return openNextPart();
    }
    markEnded();
    return true;
}

void PlaybackPipeline::rebaseOn(const AVPacket* packet) {
    // After opening a live stream again, its first time stamp becomes where the queues end.
    if (!rebaseTo_) return;
    const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp == AV_NOPTS_VALUE) return;
    origin_ = seconds(stamp, format_->streams[packet->stream_index]->time_base) - *rebaseTo_;
    rebaseTo_.reset();
}

void PlaybackPipeline::followTimeline(AVPacket* packet) {
    // A live stream's time stamps may start again (or leap) where the broadcast broke off and came
    // back: its playlist marks a discontinuity, and the encoder counts from zero again. Each stream
    // that does so goes on from where what was read of the stream ends, so that playback plays on
    // from the new broadcast's first picture instead of waiting for the old times to come round.
    // The first stream to change timelines places the new one; the others follow it by the same
    // amount, keeping their times to one another.
    Decoder* decoder = videoDecoder_ && videoDecoder_->streamIndex == packet->stream_index   ? videoDecoder_.get()
                       : audioDecoder_ && audioDecoder_->streamIndex == packet->stream_index ? audioDecoder_.get()
                                                                                             : nullptr;
    if (!decoder) return;
    const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (stamp == AV_NOPTS_VALUE) return;
    const AVRational base = decoder->stream->time_base;
    double time = seconds(stamp + decoder->shift, base);
    if (decoder->lastRead &&
        (time < *decoder->lastRead - timelineBackSeconds || time > *decoder->lastRead + timelineAheadSeconds)) {
        if (decoder->timeline == timeline_) {
            double end = 0;
            for (const Decoder* stream : {videoDecoder_.get(), audioDecoder_.get()})
                if (stream) end = std::max(end, stream->readEnd);
            timelineShift_ += end - time;
            ++timeline_;
        }
        decoder->shift = std::llround(timelineShift_ / av_q2d(base));
        decoder->timeline = timeline_;
        time = seconds(stamp + decoder->shift, base);
        // Sound of the new timeline that overlaps what was queued of the old one is cut.
        if (decoder == audioDecoder_.get()) {
            std::lock_guard lock(mutex_);
            decoder->skipBefore = audioEnd_;
        }
    }
    if (decoder->shift != 0) {
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += decoder->shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += decoder->shift;
    }
    const double duration = packet->duration > 0 ? seconds(packet->duration, base) : decoder->frameDuration;
    decoder->lastRead = time;
    decoder->readEnd = std::max(decoder->readEnd, time + duration);
}

void PlaybackPipeline::keepVideoPacket(AVPacket* packet) {
    const Decoder& decoder = *videoDecoder_;
    const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const double duration = packet->duration > 0 ? seconds(packet->duration, decoder.stream->time_base) : decoder.frameDuration;
    ffmpeg::PacketPtr held = ffmpeg::makePacket();
    if (!held) return;
    av_packet_move_ref(held.get(), packet);
    const std::size_t size = static_cast<std::size_t>(std::max(0, held->size));
    waitingPackets_.push_back(std::move(held));
    std::lock_guard lock(mutex_);
    // Pictures read again up to where the queues end (a source opened again) bring nothing new.
    if (stamp != AV_NOPTS_VALUE) {
        const double end = seconds(stamp, decoder.stream->time_base) - origin_ + duration;
        noteMediaLocked(end);
        videoLoadedEnd_ = std::max(videoLoadedEnd_, end);
    }
    waitingPacketBytes_ += size;
    packetsWaiting_ = true;
    notify(false);
}

void PlaybackPipeline::decodeWaitingPacket() {
    ffmpeg::PacketPtr packet = std::move(waitingPackets_.front());
    waitingPackets_.pop_front();
    {
        std::lock_guard lock(mutex_);
        waitingPacketBytes_ -= std::min(waitingPacketBytes_, static_cast<std::size_t>(std::max(0, packet->size)));
        packetsWaiting_ = !waitingPackets_.empty();
    }
    decode(*videoDecoder_, packet.get());
}

void PlaybackPipeline::dropWaitingPackets() {
    waitingPackets_.clear();
    std::lock_guard lock(mutex_);
    waitingPacketBytes_ = 0;
    packetsWaiting_ = false;
    videoLoadedEnd_ = videoEnd_;
}

void PlaybackPipeline::decode(Decoder& decoder, const AVPacket* packet) {
    const int sent = avcodec_send_packet(decoder.context.get(), packet);
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) return; // a damaged packet is skipped
    AVFrame* frame = decoder.frame.get();
    for (;;) {
        const int received = avcodec_receive_frame(decoder.context.get(), frame);
        if (received < 0) break;
        const AVRational base = decoder.stream->time_base;
        const bool stamped = frame->best_effort_timestamp != AV_NOPTS_VALUE;
        double time = stamped ? seconds(frame->best_effort_timestamp, base) - origin_ : decoder.nextTime;
        if (decoder.context->codec_type == AVMEDIA_TYPE_VIDEO) {
            const double duration = frame->pkt_duration > 0 ? seconds(frame->pkt_duration, base) : decoder.frameDuration;
            decoder.nextTime = time + duration;
            if (decoder.skipBefore && time + duration <= *decoder.skipBefore + epsilon) {
                av_frame_unref(decoder.held.get());
                av_frame_move_ref(decoder.held.get(), frame);
                decoder.heldTime = time;
                decoder.heldDuration = duration;
                continue;
            }
            decoder.skipBefore.reset();
            av_frame_unref(decoder.held.get());
            queueVideo(frame, time, duration);
        } else {
            decoder.nextTime = time + static_cast<double>(frame->nb_samples) / std::max(1, frame->sample_rate);
            queueAudio(frame, time);
        }
        av_frame_unref(frame);
    }
}

void PlaybackPipeline::queueVideo(const AVFrame* frame, double time, double duration) {
    const int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0) return;
    QueuedPicture picture;
    picture.time = time;
    picture.decoded.reset(av_frame_clone(frame)); // shares the decoder's buffers
    if (!picture.decoded) return;
    for (const AVBufferRef* buffer : picture.decoded->buf)
        if (buffer) picture.bytes += buffer->size;

    retryAttempt_ = 0; // opening again has brought media
    stalledSince_.reset();
    std::lock_guard lock(mutex_);
    picture.number = nextPictureNumber_++;
    videoBytes_ += picture.bytes;
    video_.push_back(std::move(picture));
    noteMediaLocked(time + duration);
    videoEnd_ = time + duration;
    videoLoadedEnd_ = std::max(videoLoadedEnd_, videoEnd_);
    info_.width = width;
    info_.height = height;
    // Media that goes on past its stated duration (its playlist understated its segments) lasts
    // as long as it goes on.
    followLongerMediaLocked(videoEnd_);
    changed_.notify_all(); // a picture to convert
    const bool first = phase_ == Phase::Opening;
    if (first) phase_ = Phase::Ready;
    const bool served = seekToServe_.has_value();
    if (served) {
        servedSeek_ = *seekToServe_;
        seekToServe_.reset();
    }
    notify(first || served);
}

void PlaybackPipeline::queueAudio(const AVFrame* frame, double time) {
    Decoder& decoder = *audioDecoder_;
    if (frame->nb_samples <= 0 || !ffmpeg::isSoundFormatInBounds(frame->sample_rate, frame->ch_layout.nb_channels)) return;
    if (!decoder.resampler || decoder.resamplerRate != frame->sample_rate || decoder.resamplerFormat != frame->format ||
        av_channel_layout_compare(&decoder.resamplerLayout, &frame->ch_layout) != 0) {
        AVChannelLayout output{};
        av_channel_layout_default(&output, channels);
        SwrContext* resampler = nullptr;
        const int r = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_FLT, sampleRate,
                                          const_cast<AVChannelLayout*>(&frame->ch_layout),
                                          static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&output);
        decoder.resampler.reset(resampler);
        if (r < 0 || swr_init(resampler) < 0) {
            decoder.resampler.reset();
            return;
        }
        decoder.resamplerRate = frame->sample_rate;
        decoder.resamplerFormat = frame->format;
        av_channel_layout_uninit(&decoder.resamplerLayout);
        av_channel_layout_copy(&decoder.resamplerLayout, &frame->ch_layout);
    }
    // The frame is resampled a slice at a time, each slice queued as a chunk of its own, so that
    // no conversion needs room for more than a slice's sound.
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int planes = planar ? frame->ch_layout.nb_channels : 1;
    const int frameBytes = av_get_bytes_per_sample(format) * (planar ? 1 : frame->ch_layout.nb_channels);
    std::vector<const std::uint8_t*> input(static_cast<std::size_t>(planes));
    std::size_t producedSamples = 0;
    for (int offset = 0; offset < frame->nb_samples;) {
        const int slice = std::min(ffmpeg::resampleSliceFrames, frame->nb_samples - offset);
        for (int plane = 0; plane < planes; ++plane)
            input[static_cast<std::size_t>(plane)] = frame->extended_data[plane] + static_cast<std::ptrdiff_t>(offset) * frameBytes;
        offset += slice;
        const int capacity = swr_get_out_samples(decoder.resampler.get(), slice);
        if (capacity <= 0) continue;
        DecodedAudio chunk;
        chunk.time = time + static_cast<double>(producedSamples) / sampleRate;
        chunk.samples.resize(static_cast<std::size_t>(capacity) * channels);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(chunk.samples.data())};
        const int produced = swr_convert(decoder.resampler.get(), out, capacity, input.data(), slice);
        if (produced <= 0) continue;
        producedSamples += static_cast<std::size_t>(produced);
        chunk.samples.resize(static_cast<std::size_t>(produced) * channels);
        queueAudioChunk(std::move(chunk));
    }
}

void PlaybackPipeline::queueAudioChunk(DecodedAudio chunk) {
    Decoder& decoder = *audioDecoder_;
    if (decoder.skipBefore) {
        // Cut the sound that lies before the seek target (or before what is queued already).
        const double cut = *decoder.skipBefore - chunk.time;
        if (cut > 0) {
            const auto drop = std::min(chunk.samples.size(), static_cast<std::size_t>(std::lround(cut * sampleRate)) * channels);
            chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(drop));
            chunk.time = *decoder.skipBefore;
            if (chunk.samples.empty()) return;
        }
        decoder.skipBefore.reset();
    }

    retryAttempt_ = 0;
    stalledSince_.reset();
    std::lock_guard lock(mutex_);
    noteMediaLocked(chunk.time + chunk.duration());
    audioEnd_ = chunk.time + chunk.duration();
    audio_.push_back(std::move(chunk));
    followLongerMediaLocked(audioEnd_);
    const bool first = phase_ == Phase::Opening && !info_.hasVideo;
    if (first) phase_ = Phase::Ready;
    // A seek is served by its first picture, or by its sound where there are no pictures (a part
    // of sound alone, pictures that have stopped).
    const bool served = seekToServe_.has_value() && !tracksHoldingBackLocked().first;
    if (served) {
        servedSeek_ = *seekToServe_;
        seekToServe_.reset();
    }
    notify(first || served);
}

} // namespace media::detail
