#include "platform/media/playback/PlaybackPipeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/core/Log.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/PlaybackFailureText.h"
#include "platform/media/playback/PlaybackTime.h"

namespace media::detail {

namespace {

// How far media may go past the duration its playlist states before it counts as longer (its
// segments' lengths are rounded, and sound may run a frame past the pictures).
constexpr double statedLengthRounding = 0.5;
// A wait of the player for a live stream brings nothing for this many of its target durations
// past PlaybackLimits::stuckSeconds before the stream is opened again (and the next such wait
// fails): a broadcast of 10 s segments that stops for a minute plays on once it comes back.
constexpr double liveWaitSegments = 2;

std::optional<double> startOf(const std::unique_ptr<StreamDecoder>& decoder) {
    return decoder ? decoder->startTime() : std::nullopt;
}

} // namespace

PlaybackPipeline::PlaybackPipeline(PlaybackSource source, std::function<void()> wake, PlaybackLimits limits)
    : source_(std::move(source)),
      wake_(std::move(wake)),
      limits_(limits),
      queues_(limits_),
      stall_(limits_),
      loader_(source_, limits_, abort_, *this),
      retry_(limits_),
      converter_(mutex_, queues_, abort_, limits_.convertedPictures) {
    thread_ = std::thread([this] { run(); });
}

PlaybackPipeline::~PlaybackPipeline() {
    stop();
    if (thread_.joinable()) thread_.join();
    converter_.join(); // started by the worker, if at all
}

void PlaybackPipeline::stop() {
    abort_ = true;
    std::lock_guard lock(mutex_);
    changed_.notify_all();
    progress_.notify_all();
    converter_.stopping();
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
    return infoLocked();
}

PlaybackPipeline::Info PlaybackPipeline::infoLocked() const {
    return Info{duration_, queues_.hasVideo(), queues_.hasAudio(), width_, height_};
}

bool PlaybackPipeline::reachedEnd() const {
    std::lock_guard lock(mutex_);
    return queues_.ended();
}

double PlaybackPipeline::bufferedEnd() const {
    std::lock_guard lock(mutex_);
    return queues_.bufferedEnd();
}

double PlaybackPipeline::loadedEnd() const {
    std::lock_guard lock(mutex_);
    return queues_.loadedEnd();
}

std::uint64_t PlaybackPipeline::servedSeek() const {
    std::lock_guard lock(mutex_);
    return servedSeek_;
}

VideoFramePtr PlaybackPipeline::takeVideo(double time) {
    std::optional<DecodeQueues::Picture> latest;
    bool refill = false;
    {
        std::lock_guard lock(mutex_);
        latest = queues_.takePicture(time);
        if (!latest) return nullptr;
        converter_.taken(*latest);
        converter_.picturesChanged();
        refill = queues_.refillDue();
    }
    if (refill) changed_.notify_all();
    // As the converter converted it, or converted when first looked at.
    return converter_.convertTaken(*latest);
}

std::optional<double> PlaybackPipeline::nextVideoTime() const {
    std::lock_guard lock(mutex_);
    return queues_.nextPictureTime();
}

std::vector<DecodedAudio> PlaybackPipeline::takeAudio(double time) {
    std::vector<DecodedAudio> out;
    bool refill = false;
    {
        std::lock_guard lock(mutex_);
        out = queues_.takeSound(time);
        refill = !out.empty() && queues_.refillDue();
    }
    if (refill) changed_.notify_all();
    return out;
}

std::optional<double> PlaybackPipeline::nextAudioTime() const {
    std::lock_guard lock(mutex_);
    return queues_.nextSoundTime();
}

void PlaybackPipeline::setPlaybackTime(double time) {
    {
        std::lock_guard lock(mutex_);
        if (time == queues_.playbackTime()) return;
        queues_.setPlaybackTime(time);
        if (!queues_.refillDue()) return;
    }
    changed_.notify_all();
}

void PlaybackPipeline::requestWake() {
    std::lock_guard lock(mutex_);
    wakeRequested_ = true;
}

bool PlaybackPipeline::holdsLiveCushion(double time) const {
    std::lock_guard lock(mutex_);
    return queues_.holdsLiveCushion(time);
}

void PlaybackPipeline::setWaiting(bool waiting) {
    std::lock_guard lock(mutex_);
    if (!stall_.setWaiting(waiting, std::chrono::steady_clock::now(), queues_.readEnd())) return;
    changed_.notify_all();
}

void PlaybackPipeline::seek(double time, std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    seekRequest_ = {std::max(0.0, time), generation};
    seekPending_ = true;
    changed_.notify_all();
}

bool PlaybackPipeline::waitUntilPlayable(double seconds, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    progress_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        if (phase_ == Phase::Failed) return true;
        const bool seeking = seekRequest_ || seekToServe_;
        return phase_ == Phase::Ready && !seeking &&
               (queues_.ended() || queues_.bufferedEnd() - queues_.playbackTime() >= seconds);
    });
    return phase_ == Phase::Ready;
}

// ---- What the main thread sees ---------------------------------------------------------------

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
    const int failure = loader_.lastFailure();
    core::log("[Player] cannot play: " + message + (failure ? " (" + ffmpeg::errorText(failure) + ")" : std::string()));
    phase_ = Phase::Failed;
    error_ = std::move(message);
    notify(true);
}

void PlaybackPipeline::markEnded() {
    std::lock_guard lock(mutex_);
    queues_.markEnded();
    if (seekToServe_) {
        servedSeek_ = *seekToServe_;
        seekToServe_.reset();
    }
    notify(true);
}

void PlaybackPipeline::correctDurationLocked(double end) {
    if (duration_ && !tracker_.readsByParts() && !source_.bytes) duration_ = end;
}

void PlaybackPipeline::followLongerMediaLocked(double end) {
    // Past the stated duration by more than a playlist's rounding of its lengths, the media has
    // proved longer than it says: from then on its duration is as far as it has gone.
    if (!duration_ || end <= *duration_) return;
    if (!outgrewDuration_ && end <= *duration_ + statedLengthRounding) return;
    outgrewDuration_ = true;
    correctDurationLocked(end);
}

// ---- The worker's loop -----------------------------------------------------------------------

void PlaybackPipeline::run() {
    loader_.bindToThisThread();
    ffmpeg::watchCertificateRefusals();
    if (auto ready = ffmpeg::ensureInitialized(); !ready) {
        // Which library is missing, and why, is for the log.
        core::log("[Player] " + ready.error());
        fail(failureText::librariesUnavailable());
    } else if (open()) {
        readLoop();
    }
    close();
    InputLoader::unbindThisThread();
    finished_ = true;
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
            if (stall_.waiting()) return Work::FailAtGap;
            changed_.wait(lock);
            continue;
        }
        std::optional<Work> work;
        if (queues_.packetsWaiting() && queues_.pictureRoom()) work = Work::Decode;
        else if (inputEnded_ && !queues_.packetsWaiting()) work = Work::FinishInput;
        else if (!queues_.ended() && !inputEnded_ && !queues_.full()) work = Work::Read;
        else work = selfWaitWorkLocked();
        if (work) {
            queues_.work();
            return work;
        }
        if (stall_.waiting() && limits_.resolveSelfWaits) {
            // While the player waits, the worker wakes for the bound on its wait, and for every
            // change.
            queues_.work();
            changed_.wait_until(lock, stall_.deadline(waitAllowanceLocked()));
        } else {
            // It rests until playback has used some of what it holds.
            queues_.rest();
            changed_.wait(lock);
        }
    }
}

std::optional<PlaybackPipeline::Work> PlaybackPipeline::selfWaitWorkLocked() {
    // The player waits, and the worker has nothing to do: its own bounds hold back what the player
    // waits for. Pictures read and not decoded are decoded past the look-ahead (within the ceiling
    // in bytes), so that what was read ends and its end is handled: a live stream that the player
    // waits on for the cushion it rebuilds is opened again there. With none, the source is read
    // past the read-ahead. Nothing else that could end the wait: once the bound has passed, the
    // source is opened again.
    if (!limits_.resolveSelfWaits || !stall_.waiting() || queues_.ended()) return std::nullopt;
    if (queues_.packetsWaiting() && !queues_.picturesAtCeiling()) return Work::Decode;
    if (!inputEnded_ && !queues_.packetsAtCeiling()) return Work::Read;
    if (stuckLocked(std::chrono::steady_clock::now())) return Work::Reopen;
    return std::nullopt;
}

bool PlaybackPipeline::stuckLocked(std::chrono::steady_clock::time_point now) const {
    return phase_ == Phase::Ready && stall_.stuck(now, waitAllowanceLocked());
}

double PlaybackPipeline::waitAllowanceLocked() const {
    // A live stream's packager may take a few of its segments to come back (a broadcaster that
    // reconnects): the longer its segments, the longer it is waited for.
    return queues_.targetDuration() * (live_ ? liveWaitSegments : 1);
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
            fail(failureAtGap_.value_or(failureText::missingPart()));
            return;
        }
        readInProgress_ = true;
        const int result = av_read_frame(loader_.format(), packet.get());
        readInProgress_ = false;
        if (abort_) return;
        if (auto bound = loader_.boundFailure()) {
            fail(*bound);
            return;
        }
        if (std::exchange(stoppedForSeek_, false) && result < 0) continue; // the seek is served next
        if (loader_.missingSegment()) {
            // The 404 is no break. What was read before the missing segment is decoded and played,
            // with what the demuxer still holds of the segment before it (it hands out a packet
            // only once the next one starts, or once reading has failed); the failure is said when
            // playback comes to the gap (Work::FailAtGap).
            loader_.clearDropped();
            if (result >= 0) {
                takePacket(packet.get());
                continue;
            }
            constexpr int heldPackets = 64;
            for (int held = 0; held < heldPackets && av_read_frame(loader_.format(), packet.get()) >= 0; ++held)
                takePacket(packet.get());
            failureAtGap_ = failureText::missingPart();
            endInput();
            continue;
        }
        if (result < 0 && loader_.refusedSeek()) {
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
            fail(failureText::cannotSeek());
            return;
        }
        if (stuck_) {
            av_packet_unref(packet.get());
            if (!reopenStuck()) return;
            continue;
        }
        if (result >= 0) seekBeingRead_.reset();
        if (result >= 0 && timeline_.landingSeek() && landedAfterTarget(*packet)) {
            av_packet_unref(packet.get());
            continue;
        }
        if (loader_.dropped()) {
            av_packet_unref(packet.get());
            if (!recover()) return;
            continue;
        }
        if (result == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const AVFormatContext* format = loader_.format();
        if (result == AVERROR_EOF || (result < 0 && format->pb && avio_feof(format->pb) && !format->pb->error)) {
            endInput();
            continue;
        }
        if (result < 0) {
            if (source_.bytes) {
                fail(failureText::forCode(result));
                return;
            }
            loader_.noteFailure(result);
            if (!recover()) return;
            continue;
        }
        takePacket(packet.get());
    }
}

bool PlaybackPipeline::stopsForSeek() const {
    // A recorded playlist's reader moves to the target by opening its segment afresh: what it was
    // reading is of no use to it. (A progressive file's reader reads on from where it is, and a
    // stopped read would leave it failed.)
    return readInProgress_ && seekPending_ && loader_.readPlaylist() && !live_;
}

bool PlaybackPipeline::interrupts(std::chrono::steady_clock::time_point now) {
    if (stopsForSeek()) {
        stoppedForSeek_ = true;
        return true;
    }
    // A read is the one step of the worker that can wait for long: while it does, the pictures
    // read ahead are decoded, and a wait of the player that it leaves without media past the bound
    // ends it.
    if (readInProgress_ && limits_.resolveSelfWaits) {
        decodeWhileReading();
        std::lock_guard lock(mutex_);
        if (stuckLocked(now)) {
            stuck_ = true;
            return true;
        }
    }
    return false;
}

void PlaybackPipeline::decodeWhileReading() {
    // FFmpeg asks a live playlist again and again until it gains a segment (a target duration and
    // more), and a segment may come slowly: the worker, inside that read, would decode nothing
    // meanwhile, and playback would wait for pictures read long before. They are decoded here, in
    // the read's checks for an interruption, as far as the look-ahead reaches.
    while (!loader_.dropped()) {
        {
            std::lock_guard lock(mutex_);
            if (!queues_.packetsWaiting() || seekRequest_ || !queues_.pictureRoom()) return;
        }
        decodeWaitingPacket();
    }
}

std::optional<std::string> PlaybackPipeline::playlistRead(const std::string& address, const std::string& url,
                                                          const std::string& text) {
    auto taken = tracker_.take(address, url, text);
    if (taken.targetDuration || taken.liveCushion) {
        std::lock_guard lock(mutex_);
        if (taken.targetDuration) queues_.noteTargetDuration(*taken.targetDuration);
        if (taken.liveCushion) queues_.setLiveCushion(*taken.liveCushion);
    }
    return std::move(taken.replacement);
}

// ---- Opening, and opening again --------------------------------------------------------------

bool PlaybackPipeline::open() {
    if (!source_.bytes && !ffmpeg::isWebAddress(source_.url)) {
        fail(failureText::refusedAddress());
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
            width_ = videoDecoder_->width();
            height_ = videoDecoder_->height();
        }
        const AVFormatContext& format = *loader_.format();
        if (tracker_.readsByParts()) duration_ = tracker_.recordedDuration();
        else if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
            duration_ = streamSeconds(format.duration, AV_TIME_BASE_Q);
        live_ = !duration_;
        queues_.setLive(live_);
        if (live_ && !loader_.readPlaylist()) queues_.setLiveCushion(limits_.forwardSeconds);
    }
    tracker_.opened(live_);
    startConverter();
    loader_.setReading(true);
    return true;
}

std::optional<std::string> PlaybackPipeline::openInput(bool liveAgain) {
    tracker_.beginOpening(liveAgain);
    auto problem = loader_.open(liveAgain);
    tracker_.endOpening();
    if (problem) return problem;
    AVFormatContext& format = *loader_.format();
    videoDecoder_ = StreamDecoder::openVideo(format);
    audioDecoder_ = StreamDecoder::openSound(format);
    // A video whose pictures this build cannot decode is not played as sound alone, with no word.
    if (!videoDecoder_ && StreamDecoder::holdsPictures(format)) return failureText::picturesCannotBeShown();
    if (!videoDecoder_ && !audioDecoder_) return failureText::unsupported();
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const bool used = (videoDecoder_ && videoDecoder_->streamIndex() == static_cast<int>(i)) ||
                          (audioDecoder_ && audioDecoder_->streamIndex() == static_cast<int>(i));
        if (!used) format.streams[i]->discard = AVDISCARD_ALL;
    }
    // A part of a recorded playlist starts where the parts before it end.
    const double start = format.start_time != AV_NOPTS_VALUE ? streamSeconds(format.start_time, AV_TIME_BASE_Q) : 0;
    timeline_.startInput(start - tracker_.partStart());
    return std::nullopt;
}

void PlaybackPipeline::closeInput() {
    videoDecoder_.reset();
    audioDecoder_.reset();
    loader_.close();
}

void PlaybackPipeline::close() {
    loader_.setReading(false);
    closeInput();
}

void PlaybackPipeline::takeTracks() {
    std::lock_guard lock(mutex_);
    queues_.useTracks(videoDecoder_ != nullptr, audioDecoder_ != nullptr);
    // Opened: a wait of the player counts its bound from here, not from before the retries.
    stall_.noteProgress(std::chrono::steady_clock::now());
}

void PlaybackPipeline::startConverter() {
    if (videoDecoder_) converter_.start();
}

bool PlaybackPipeline::openNextPart() {
    // The next part follows on at once, with decoders of its own (and tracks of its own: sound
    // alone, or pictures whose sound has gone); its sound that overlaps what is queued of the part
    // before is cut.
    loader_.setReading(false);
    closeInput();
    tracker_.setPart(tracker_.part() + 1);
    loader_.clearDropped();
    const auto problem = openInput();
    if (abort_) return false;
    if (auto bound = loader_.boundFailure()) {
        fail(*bound);
        return false;
    }
    if (loader_.missingSegment()) return stopAtGap();
    // Not opened as it should: a break, waited out as any other.
    if (problem) return recover();
    double videoResume = 0, audioResume = 0;
    {
        std::lock_guard lock(mutex_);
        queues_.joinPart(tracker_.partStart(), videoDecoder_ != nullptr, audioDecoder_ != nullptr);
        videoResume = queues_.videoEnd();
        audioResume = queues_.audioEnd();
    }
    takeTracks();
    startConverter();
    if (audioDecoder_) audioDecoder_->skipUntil(audioResume);
    if (videoDecoder_) videoDecoder_->continueAt(videoResume);
    loader_.setReading(true);
    return true;
}

bool PlaybackPipeline::recover(bool atOnce) {
    // The source broke off: what is queued stays, and it is opened again after a pause, for as
    // long as the attempts last. The player meanwhile plays what is queued and then waits.
    // Pictures read and not decoded go with the decoders: they are read again from where the
    // decoded ones end.
    loader_.setReading(false);
    inputEnded_ = false;
    if (live_) decodeWhatWasRead();
    dropWaitingPackets();
    if (source_.bytes) {
        fail(failureText::forCode(loader_.lastFailure() ? loader_.lastFailure() : AVERROR(EIO)));
        return false;
    }
    Info before;
    bool videoBefore = false, audioBefore = false; // the tracks of what was read
    double videoResume = 0, audioResume = 0;
    {
        std::lock_guard lock(mutex_);
        queues_.setReadToEnd(false);
        before = infoLocked();
        videoBefore = queues_.videoInUse();
        audioBefore = queues_.audioInUse();
        videoResume = queues_.videoEnd();
        audioResume = queues_.audioEnd();
    }
    bool polling = false; // the live playlist answered with nothing new: asked again, not retried
    // A live stream stalled for longer than it may be ends here, and so does one that the player
    // has waited for without media past the bound twice (asking for its playlist again is the
    // opening again that the first time calls for).
    const auto stalledTooLong = [&] {
        const auto now = std::chrono::steady_clock::now();
        const bool tooLong = retry_.stalledTooLong(now);
        bool waitedTwice = false;
        {
            std::lock_guard lock(mutex_);
            if (stuckLocked(now)) {
                waitedTwice = stall_.noteReopened();
                stall_.noteProgress(std::chrono::steady_clock::now()); // the bound counts again from here
            }
        }
        if (!waitedTwice && !tooLong) return false;
        fail(failureText::liveStopped());
        return true;
    };
    for (;;) {
        closeInput();
        // A segment of a live playlist that has left its server (a playlist served stale while the
        // packager went on) is passed over, as read: the playlist is asked for again for what
        // follows, not retried as a break.
        if (tracker_.passOverExpired()) {
            polling = true;
            if (stalledTooLong()) return false;
        }
        if (retry_.exhausted()) {
            const int failure = loader_.lastFailure();
            fail(failureText::isServerAnswer(failure) ? failureText::forCode(failure) : failureText::connectionLost());
            return false;
        }
        double delay = polling ? retry_.pollDelay(tracker_.longestTargetDuration()) : retry_.nextRetryDelay();
        if (std::exchange(atOnce, false)) delay = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::duration<double>(delay), [&] { return abort_.load(); });
        }
        if (abort_) return false;
        loader_.clearDropped();
        const auto problem = openInput(!before.duration);
        if (abort_) return false;
        if (auto bound = loader_.boundFailure()) {
            fail(*bound);
            return false;
        }
        if (loader_.missingSegment()) return stopAtGap();
        polling = tracker_.nothingNew();
        if (polling) {
            // Nothing after what was read: a complete playlist has ended, a live one has stalled
            // (its server or broadcaster catching up) and is asked for again, for a while.
            if (tracker_.liveEnded()) {
                markEnded();
                return true;
            }
            if (stalledTooLong()) return false;
            continue;
        }
        if (problem) continue;
        const bool sameStreams = (videoDecoder_ != nullptr) == videoBefore && (audioDecoder_ != nullptr) == audioBefore;
        const AVFormatContext& format = *loader_.format();
        const bool nowOnDemand = format.duration != AV_NOPTS_VALUE && format.duration > 0;
        if (!before.duration && nowOnDemand && !loader_.readPlaylist()) {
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
            timeline_.rebaseAt(std::max(before.hasVideo ? videoResume : 0.0, before.hasAudio ? audioResume : 0.0));
        }
        loader_.setReading(true);
        return true;
    }
}

void PlaybackPipeline::decodeWhatWasRead() {
    // A live stream opened again goes on after the last segment read: the pictures read of it and
    // not yet decoded would be lost, and the clock would run on its sound past the last picture.
    // They are decoded (within the ceiling), and what the decoders hold handed out.
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!queues_.packetsWaiting() || queues_.picturesAtCeiling()) break;
        }
        decodeWaitingPacket();
    }
    for (StreamDecoder* decoder : {videoDecoder_.get(), audioDecoder_.get()})
        if (decoder) decoder->decode(nullptr, timeline_.origin(), *this);
}

void PlaybackPipeline::resumeAt(double videoTime, double audioTime) {
    double from = 0;
    if (videoDecoder_ && audioDecoder_) from = std::min(videoTime, audioTime);
    else from = videoDecoder_ ? videoTime : audioTime;
    // Opened afresh, the demuxer is at the start: where it refuses the seek, what lies before the
    // resumption is read and dropped.
    if (from > timeEpsilon) {
        if (tracker_.fragmented()) moveInputTo(from);
        else seekInput(inputTimestamp(from));
    }
    if (videoDecoder_) {
        // The picture that ended there, decoded again, ends there give or take the rounding of
        // its time: it is not queued a second time.
        videoDecoder_->skipUntil(videoTime + videoDecoder_->frameDuration() / 2);
        videoDecoder_->continueAt(videoTime);
    }
    if (audioDecoder_) {
        audioDecoder_->skipUntil(audioTime);
        audioDecoder_->continueAt(audioTime);
    }
}

bool PlaybackPipeline::reopenAtStart() {
    loader_.setReading(false);
    closeInput();
    loader_.clearDropped();
    const auto problem = openInput();
    if (abort_) return false;
    if (problem) {
        fail(*problem);
        return false;
    }
    takeTracks(); // a part may hold other tracks than the one read before
    startConverter();
    loader_.setReading(true);
    return true;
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
        again = stall_.noteReopened();
    }
    if (again) {
        fail(live_ ? failureText::liveStopped() : failureText::noMedia());
        return false;
    }
    core::log("[Player] waited without media past the bound: opening the source again");
    return recover(); // opened again, the bound counts from there (takeTracks)
}

bool PlaybackPipeline::stopAtGap() {
    // A segment of a recorded video is missing: nothing more is read until a seek, and what was
    // queued before it plays.
    if (!failureAtGap_) failureAtGap_ = failureText::missingPart();
    loader_.setReading(false);
    inputEnded_ = false;
    dropWaitingPackets();
    closeInput();
    std::lock_guard lock(mutex_);
    atGap_ = true;
    changed_.notify_all();
    return true;
}

// ---- Seeking ---------------------------------------------------------------------------------

void PlaybackPipeline::performSeek(double time, std::uint64_t generation) {
    // At the very end there may be nothing to seek to: a little before it there is. A seek that
    // the demuxer still refuses leaves it where it was, so the source is then read again from its
    // start, what lies before the target dropped; when it cannot be opened again, the pipeline
    // fails with the reason (and the player hears that the seek did not finish).
    // The opens a user's seeks cause are no runaway playlist: the bound counts from here.
    loader_.restartOpenCount();
    // A missing segment is met again only if the seek's target lies behind it.
    if (loader_.clearMissingSegment() || failureAtGap_) {
        failureAtGap_.reset();
        {
            std::lock_guard lock(mutex_);
            atGap_ = false;
        }
        if (!loader_.format() && !reopenAtStart()) return;
    }
    // A recorded playlist read a part at a time: the part that holds the target is opened first.
    if (const std::size_t part = tracker_.partAt(time); part != tracker_.part()) {
        tracker_.setPart(part);
        cleanEarlyEnd_.reset();
        if (!reopenAtStart()) return;
    }
    if (!moveInputTo(time)) return;
    startOver(time);
    // Where the seek went, until a packet read after it shows that the server could go there (a
    // progressive file), or that the playlist's segment it went to holds it.
    seekBeingRead_ = std::pair{time, generation};
    seekReadFromStart_ = false;
    if (loader_.readPlaylist()) timeline_.landSeek(time);
    std::lock_guard lock(mutex_);
    seekToServe_ = generation;
    stall_.clearReopened();
    stall_.noteProgress(std::chrono::steady_clock::now());
}

std::int64_t PlaybackPipeline::inputTimestamp(double time) const {
    return timeline_.inputTimestamp(time, {startOf(videoDecoder_), startOf(audioDecoder_)});
}

bool PlaybackPipeline::seekInput(std::int64_t stamp) {
    return avformat_seek_file(loader_.format(), -1, INT64_MIN, stamp, stamp, 0) >= 0 ||
           av_seek_frame(loader_.format(), -1, stamp, AVSEEK_FLAG_BACKWARD) >= 0;
}

bool PlaybackPipeline::moveInputTo(double time) {
    if (tracker_.fragmented()) {
        // The playlist opened again from the segment that holds `time`, on the timeline it had:
        // the segments' time stamps follow on from those before them.
        const double origin = timeline_.origin();
        tracker_.startAt(time);
        const bool opened = reopenAtStart();
        tracker_.startAt(std::nullopt);
        timeline_.setOrigin(origin);
        return opened;
    }
    const std::int64_t target = inputTimestamp(time);
    return seekInput(target) || seekInput(std::max(inputTimestamp(0), target - AV_TIME_BASE)) || reopenAtStart();
}

void PlaybackPipeline::startOver(double time) {
    for (StreamDecoder* decoder : {videoDecoder_.get(), audioDecoder_.get()})
        if (decoder) decoder->startOver(time);
    dropWaitingPackets();
    inputEnded_ = false;
    std::lock_guard lock(mutex_);
    queues_.startOver(time);
    stall_.restartAt(time);
}

bool PlaybackPipeline::landedAfterTarget(const AVPacket& packet) {
    const StreamDecoder* placing = videoDecoder_ ? videoDecoder_.get() : audioDecoder_.get();
    if (!placing || packet.stream_index != placing->streamIndex()) return false;
    double targetDuration = 0;
    {
        std::lock_guard lock(mutex_);
        targetDuration = queues_.targetDuration();
    }
    const auto missed = timeline_.seekMissed(packet, placing->timeBase(), placing->frameDuration(), targetDuration);
    if (!missed) return false;
    core::log("[Player] a seek to " + std::to_string(missed->target) + " s went on at " +
              std::to_string(missed->landedAt) + " s: going back to " + std::to_string(missed->from) + " s");
    if (!moveInputTo(missed->from)) return true;
    startOver(missed->target);
    return true;
}

// ---- Reading and decoding --------------------------------------------------------------------

void PlaybackPipeline::takePacket(AVPacket* packet) {
    timeline_.rebaseOn(*packet, loader_.format()->streams[packet->stream_index]->time_base);
    if (live_) followTimeline(packet);
    if (videoDecoder_ && videoDecoder_->streamIndex() == packet->stream_index) keepVideoPacket(packet);
    else if (audioDecoder_ && audioDecoder_->streamIndex() == packet->stream_index)
        audioDecoder_->decode(packet, timeline_.origin(), *this);
    av_packet_unref(packet);
}

void PlaybackPipeline::followTimeline(AVPacket* packet) {
    StreamDecoder* decoder = videoDecoder_ && videoDecoder_->streamIndex() == packet->stream_index ? videoDecoder_.get()
                             : audioDecoder_ && audioDecoder_->streamIndex() == packet->stream_index
                                 ? audioDecoder_.get()
                                 : nullptr;
    if (!decoder) return;
    const auto track = decoder == videoDecoder_.get() ? PlaybackTimeline::Track::video : PlaybackTimeline::Track::audio;
    if (!timeline_.follow(track, *packet, decoder->timeBase(), decoder->frameDuration())) return;
    // Sound of the new timeline that overlaps what was queued of the old one is cut.
    if (decoder == audioDecoder_.get()) {
        std::lock_guard lock(mutex_);
        decoder->skipUntil(queues_.audioEnd());
    }
}

void PlaybackPipeline::keepVideoPacket(AVPacket* packet) {
    const StreamDecoder& decoder = *videoDecoder_;
    const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const double duration =
        packet->duration > 0 ? streamSeconds(packet->duration, decoder.timeBase()) : decoder.frameDuration();
    ffmpeg::PacketPtr held = ffmpeg::makePacket();
    if (!held) return;
    av_packet_move_ref(held.get(), packet);
    std::optional<double> end;
    if (stamp != AV_NOPTS_VALUE) end = timeline_.playbackTime(stamp, decoder.timeBase()) + duration;
    std::lock_guard lock(mutex_);
    // Pictures read again up to where the queues end (a source opened again) bring nothing new.
    if (end) stall_.noteMedia(*end, std::chrono::steady_clock::now());
    queues_.keepPacket(std::move(held), end);
    notify(false);
}

void PlaybackPipeline::decodeWaitingPacket() {
    ffmpeg::PacketPtr packet;
    {
        std::lock_guard lock(mutex_);
        packet = queues_.takePacket();
    }
    videoDecoder_->decode(packet.get(), timeline_.origin(), *this);
}

void PlaybackPipeline::dropWaitingPackets() {
    std::lock_guard lock(mutex_);
    queues_.dropPackets();
}

void PlaybackPipeline::picture(const AVFrame& frame, double time, double duration) {
    auto queued = DecodeQueues::Picture::of(frame, time);
    if (!queued) return;
    retry_.mediaCame(); // opening again has brought media
    std::lock_guard lock(mutex_);
    queues_.pushPicture(std::move(*queued), time + duration);
    stall_.noteMedia(time + duration, std::chrono::steady_clock::now());
    // The picture's size as shown: upright.
    const bool turned = StreamDecoder::uprightTurn(frame) % 180 != 0;
    width_ = turned ? frame.height : frame.width;
    height_ = turned ? frame.width : frame.height;
    // Media that goes on past its stated duration (its playlist understated its segments) lasts
    // as long as it goes on.
    followLongerMediaLocked(queues_.videoEnd());
    converter_.picturesChanged();
    const bool first = phase_ == Phase::Opening;
    if (first) phase_ = Phase::Ready;
    const bool served = seekToServe_.has_value();
    if (served) {
        servedSeek_ = *seekToServe_;
        seekToServe_.reset();
    }
    notify(first || served);
}

void PlaybackPipeline::sound(DecodedAudio chunk) {
    retry_.mediaCame();
    std::lock_guard lock(mutex_);
    stall_.noteMedia(chunk.time + chunk.duration(), std::chrono::steady_clock::now());
    queues_.pushSound(std::move(chunk));
    followLongerMediaLocked(queues_.audioEnd());
    const bool first = phase_ == Phase::Opening && !queues_.hasVideo();
    if (first) phase_ = Phase::Ready;
    // A seek is served by its first picture, or by its sound where there are no pictures (a part
    // of sound alone, pictures that have stopped).
    const bool served = seekToServe_.has_value() && !queues_.tracksHoldingBack().first;
    if (served) {
        servedSeek_ = *seekToServe_;
        seekToServe_.reset();
    }
    notify(first || served);
}

void PlaybackPipeline::endInput() {
    inputEnded_ = true;
    std::lock_guard lock(mutex_);
    queues_.setReadToEnd(true);
}

bool PlaybackPipeline::finishInput() {
    inputEnded_ = false;
    for (StreamDecoder* decoder : {videoDecoder_.get(), audioDecoder_.get()})
        if (decoder) decoder->decode(nullptr, timeline_.origin(), *this);
    if (videoDecoder_) videoDecoder_->showHeldPicture(*this);
    if (failureAtGap_) return stopAtGap();
    if (phase() == Phase::Opening) {
        fail(failureText::unsupported());
        return false;
    }
    bool early = false, live = false;
    double end = 0;
    {
        std::lock_guard lock(mutex_);
        early = endedEarly();
        live = !duration_;
        end = std::max(queues_.videoEnd(), queues_.audioEnd());
    }
    // A live stream ends when its playlist says so; otherwise it broke off.
    if (live && loader_.readPlaylist() && !loader_.lastPlaylistEnded()) return recover();
    // An end well before the stated duration (or the end of the part read) is a break, unless
    // opening again ends at the same place without any failure: then the media is shorter than it
    // says.
    if (early && !(cleanEarlyEnd_ && end <= *cleanEarlyEnd_ + timeEpsilon)) {
        // Nothing failed: opened again at once, so that the answer comes while the player still
        // has the look-ahead to play.
        cleanEarlyEnd_ = end;
        return recover(true);
    }
    if (early && !tracker_.readsByParts()) {
        // The media is shorter than its playlist says: its duration is where it ends.
        std::lock_guard lock(mutex_);
        correctDurationLocked(end);
    }
    if (tracker_.hasNextPart()) {
        cleanEarlyEnd_.reset();
        return openNextPart();
    }
    markEnded();
    return true;
}

std::optional<double> PlaybackPipeline::expectedEnd() const {
    if (auto end = tracker_.partEnd()) return end;
    return duration_;
}

bool PlaybackPipeline::endedEarly() const {
    // Holding mutex_. A playlist's stated durations are rounded, so only a clear shortfall counts.
    const auto expected = expectedEnd();
    if (source_.bytes || !expected) return false;
    const double end =
        std::max(queues_.hasVideo() ? queues_.videoEnd() : 0.0, queues_.hasAudio() ? queues_.audioEnd() : 0.0);
    return end + std::max(1.0, 0.05 * *expected) < *expected;
}

} // namespace media::detail
