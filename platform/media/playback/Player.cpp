#include "platform/media/playback/Player.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/playback/PlaybackPipeline.h"

namespace media {

namespace {

constexpr double epsilon = 1e-6;
// Sound is handed to the output this far ahead of the picture.
constexpr double soundLead = 0.1;
// After waiting, playback goes on once this much is read ahead, with the next picture and sound
// decoded (or once the item is fully read). A live stream that ran dry waits for the cushion it
// had when it started instead: at its newest segment, half a second would run dry again at the
// end of each segment.
constexpr double resumeSeconds = 0.5;
constexpr double maximumRate = 4;

double now() { return core::Clock::current().now(); }

} // namespace

std::shared_ptr<Player> Player::make() { return std::shared_ptr<Player>(new Player); }

std::shared_ptr<Player> Player::make(const core::URL& url) { return make(PlayerItem::make(url)); }

std::shared_ptr<Player> Player::make(std::shared_ptr<PlayerItem> item) {
    auto player = make();
    player->replaceCurrentItem(std::move(item));
    return player;
}

Player::~Player() {
    if (timer_) core::RunLoop::main().cancel(timer_);
    if (item_) item_->pipeline_.reset();
}

// ---- Item --------------------------------------------------------------------------------------

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    if (item == item_) return;
    if (item_) item_->pipeline_.reset(); // stops its thread and its network, without waiting for them
    finishSeek(false);
    item_ = std::move(item);
    running_ = false;
    ended_ = false;
    rebuildingCushion_ = false;
    anchorMedia_ = 0;
    frame_.reset();
    if (sound_) sound_->clear();
    reportedStatus_.reset();
    if (timeControl_ == TimeControlStatus::Playing) setTimeControl(TimeControlStatus::Paused);
    for (auto& [token, block] : frameObservers_) block(frame_);
    if (item_) attach();
}

void Player::attach() {
    PlayerItem& item = *item_;
    item.status_ = PlayerItem::Status::Unknown;
    item.error_.clear();
    item.playbackTime_ = 0;
    std::weak_ptr<Player> weakSelf = weak_from_this();
    auto wake = [weakSelf] {
        core::DispatchQueue::main().async([weakSelf] {
            if (auto self = weakSelf.lock()) self->update();
        });
    };
    detail::PlaybackSource source{item.bytes_ ? std::string() : item.url().absoluteString(), item.bytes_};
    item.pipeline_.reset(new detail::PlaybackPipeline(std::move(source), wake, detail::playerPlaybackLimits()));
    setNeedsUpdate();
}

void Player::setNeedsUpdate() {
    if (updatePosted_) return;
    updatePosted_ = true;
    std::weak_ptr<Player> weakSelf = weak_from_this();
    core::DispatchQueue::main().async([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->updatePosted_ = false;
            self->update();
        }
    });
}

Player::Status Player::status() const {
    if (!item_) return Status::Unknown;
    switch (item_->status()) {
    case PlayerItem::Status::Unknown: return Status::Unknown;
    case PlayerItem::Status::ReadyToPlay: return Status::ReadyToPlay;
    case PlayerItem::Status::Failed: return Status::Failed;
    }
    return Status::Unknown;
}

std::string Player::errorText() const { return item_ ? item_->errorText() : std::string(); }

// ---- Rate and time ------------------------------------------------------------------------------

double Player::currentTime() const {
    if (!running_) return anchorMedia_;
    return anchorMedia_ + (now() - anchorClock_) * rate_;
}

double Player::clockTimeFor(double mediaTime) const { return anchorClock_ + (mediaTime - anchorMedia_) / rate_; }

void Player::setRate(double rate) {
    rate = std::isfinite(rate) ? std::clamp(rate, 0.0, maximumRate) : 0.0;
    if (ended_) rate = 0; // at the end of the item nothing plays until a seek moves away from it
    if (rate == rate_) return;
    const double time = currentTime();
    if (running_) {
        // Re-anchor so the time goes on from here at the new rate.
        anchorMedia_ = time;
        anchorClock_ = now();
    }
    rate_ = rate;
    if (rate_ == 0) {
        stopRunning(time);
        setTimeControl(TimeControlStatus::Paused);
        firePeriodicObservers(time, true);
    }
    setNeedsUpdate();
}

void Player::startRunning(double mediaTime) {
    running_ = true;
    anchorMedia_ = mediaTime;
    anchorClock_ = now();
    setTimeControl(TimeControlStatus::Playing);
}

void Player::stopRunning(double mediaTime) {
    running_ = false;
    anchorMedia_ = mediaTime;
    if (sound_) sound_->clear();
}

void Player::seek(double time, std::function<void(bool)> completion) {
    finishSeek(false);
    const bool seekable = item_ && item_->pipeline_ && item_->status() == PlayerItem::Status::ReadyToPlay && item_->duration();
    if (!seekable) {
        if (completion) core::DispatchQueue::main().async([completion] { completion(false); });
        return;
    }
    time = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, *item_->duration());
    stopRunning(time);
    ended_ = false;
    seeking_ = true;
    seekCompletion_ = std::move(completion);
    item_->pipeline_->seek(time, ++seekGeneration_);
    setNeedsUpdate();
}

void Player::finishSeek(bool finished) {
    if (!seeking_ && !seekCompletion_) return;
    seeking_ = false;
    if (auto completion = std::move(seekCompletion_)) {
        seekCompletion_ = nullptr;
        core::DispatchQueue::main().async([completion, finished] { completion(finished); });
    }
}

void Player::setMuted(bool muted) {
    muted_ = muted;
    if (sound_ && muted_) sound_->clear();
}

void Player::setVolume(double volume) {
    volume_ = std::clamp(std::isfinite(volume) ? volume : 1.0, 0.0, 1.0);
    if (sound_) sound_->setVolume(static_cast<float>(volume_));
}

// ---- Observers ----------------------------------------------------------------------------------

Player::ObserverToken Player::addPeriodicTimeObserver(double interval, std::function<void(double)> block) {
    if (!(interval > 0) || !block) return 0;
    const ObserverToken token = nextToken_++;
    const double time = currentTime();
    periodicObservers_[token] = {interval, (std::floor(time / interval + epsilon) + 1) * interval, std::move(block)};
    return token;
}

Player::ObserverToken Player::addStatusObserver(std::function<void(Status)> block) {
    const ObserverToken token = nextToken_++;
    statusObservers_[token] = std::move(block);
    return token;
}

Player::ObserverToken Player::addTimeControlStatusObserver(std::function<void(TimeControlStatus)> block) {
    const ObserverToken token = nextToken_++;
    timeControlObservers_[token] = std::move(block);
    return token;
}

Player::ObserverToken Player::addFrameObserver(std::function<void(const VideoFramePtr&)> block) {
    const ObserverToken token = nextToken_++;
    frameObservers_[token] = std::move(block);
    return token;
}

void Player::removeObserver(ObserverToken token) {
    periodicObservers_.erase(token);
    statusObservers_.erase(token);
    timeControlObservers_.erase(token);
    frameObservers_.erase(token);
}

void Player::setTimeControl(TimeControlStatus status) {
    if (status == timeControl_) return;
    timeControl_ = status;
    const auto observers = timeControlObservers_;
    for (const auto& [token, block] : observers) block(status);
}

void Player::postStatus() {
    const Status now = status();
    const auto observers = statusObservers_;
    for (const auto& [token, block] : observers) block(now);
}

void Player::firePeriodicObservers(double mediaTime, bool always) {
    std::vector<std::function<void(double)>> due;
    for (auto& [token, observer] : periodicObservers_) {
        if (!always && mediaTime + epsilon < observer.next) continue;
        observer.next = (std::floor(mediaTime / observer.interval + epsilon) + 1) * observer.interval;
        due.push_back(observer.block);
    }
    for (const auto& block : due) block(mediaTime);
}

// ---- The playback step --------------------------------------------------------------------------

void Player::update() {
    if (!item_ || !item_->pipeline_) return;
    PlayerItem& item = *item_;
    auto& pipeline = *item.pipeline_;
    // While nothing moves on the clock, news from the worker is what moves the player on. Asked
    // before looking, so that news arriving meanwhile still wakes it.
    if (!running_) pipeline.requestWake();

    switch (pipeline.phase()) {
    case detail::PlaybackPipeline::Phase::Opening: return;
    case detail::PlaybackPipeline::Phase::Failed: {
        if (item.status_ == PlayerItem::Status::Failed) return;
        const bool wasReady = item.status_ == PlayerItem::Status::ReadyToPlay;
        item.status_ = PlayerItem::Status::Failed;
        item.error_ = pipeline.error();
        stopRunning(currentTime());
        finishSeek(false);
        setTimeControl(TimeControlStatus::Paused);
        postStatus();
        if (wasReady) core::NotificationCenter::defaultCenter().post(playerItemFailedToPlayToEndTimeNotification, &item);
        return;
    }
    case detail::PlaybackPipeline::Phase::Ready: break;
    }

    if (item.status_ == PlayerItem::Status::Unknown) {
        const auto info = pipeline.info();
        item.status_ = PlayerItem::Status::ReadyToPlay;
        item.duration_ = info.duration;
        item.hasVideo_ = info.hasVideo;
        item.hasAudio_ = info.hasAudio;
        item.presentationSize_ = {static_cast<double>(info.width), static_cast<double>(info.height)};
        if (info.hasAudio && !sound_) {
            sound_ = AudioOutput::openChannel();
            sound_->setVolume(static_cast<float>(volume_));
        }
        postStatus();
        if (!item_ || item_.get() != &item) return; // an observer replaced the item
    }

    if (seeking_) {
        if (pipeline.servedSeek() < seekGeneration_) {
            pipeline.setWaiting(true);
            return;
        }
        frame_.reset(); // the first picture at the new time is shown below
        firePeriodicObservers(anchorMedia_, true);
        finishSeek(true);
    }

    // Media that proves longer or shorter than its playlist said lasts as long as it does.
    if (item.duration_) item.duration_ = pipeline.info().duration;

    double time = currentTime();
    const bool fullyRead = pipeline.reachedEnd();
    const double buffered = pipeline.bufferedEnd();
    const double loaded = pipeline.loadedEnd();
    bool reachedEnd = false;
    if (running_) {
        if (fullyRead && time >= buffered - epsilon) {
            time = buffered;
            stopRunning(time);
            ended_ = reachedEnd = true;
            rate_ = 0;
            setTimeControl(TimeControlStatus::Paused);
        } else if (!fullyRead && time > buffered + epsilon) {
            // Reading or decoding fell behind: wait where the decoded media ends. A live stream
            // waits for its cushion only when what was read runs short too; with media read
            // ahead, only the decoding lags, and playback goes on once it has caught up.
            pipeline.requestWake();
            time = buffered;
            stopRunning(time);
            setTimeControl(TimeControlStatus::WaitingToPlayAtSpecifiedRate);
            if (!item.duration_ && loaded - time < resumeSeconds - epsilon) rebuildingCushion_ = true;
        }
    }
    if (!running_ && rate_ > 0 && !ended_) {
        const bool enoughAhead =
            rebuildingCushion_ ? pipeline.holdsLiveCushion(time) : loaded - time >= resumeSeconds - epsilon;
        if (fullyRead || (enoughAhead && buffered > time + epsilon)) {
            rebuildingCushion_ = false;
            startRunning(time);
        } else {
            setTimeControl(TimeControlStatus::WaitingToPlayAtSpecifiedRate);
        }
    }
    item.playbackTime_ = time;
    pipeline.setPlaybackTime(time);
    pipeline.setWaiting(timeControl_ == TimeControlStatus::WaitingToPlayAtSpecifiedRate);

    // The picture: the latest one due; before the first, the first one when it is this close.
    double pictureTime = time;
    if (!frame_) {
        if (auto next = pipeline.nextVideoTime(); next && *next <= time + 0.1) pictureTime = std::max(time, *next);
    }
    if (auto picture = pipeline.takeVideo(pictureTime)) {
        frame_ = std::move(picture);
        const auto observers = frameObservers_;
        for (const auto& [token, block] : observers) block(frame_);
    }

    auto sound = pipeline.takeAudio(running_ ? time + soundLead : time);
    if (running_ && sound_ && !muted_ && std::abs(rate_ - 1) < epsilon)
        for (const auto& chunk : sound) sound_->write(chunk.samples);

    if (running_) firePeriodicObservers(time, false);
    if (reachedEnd) {
        firePeriodicObservers(time, true);
        core::NotificationCenter::defaultCenter().post(playerItemDidPlayToEndTimeNotification, &item);
        return;
    }
    if (running_) scheduleNextUpdate(time);
}

void Player::scheduleNextUpdate(double mediaTime) {
    auto& pipeline = *item_->pipeline_;
    // The next moment something changes: a picture or sound falls due, an observer fires, or the
    // decoded media runs out.
    std::optional<double> next;
    auto consider = [&](double candidate) {
        if (candidate > mediaTime + epsilon && (!next || candidate < *next)) next = candidate;
    };
    consider(pipeline.bufferedEnd());
    if (auto picture = pipeline.nextVideoTime()) consider(*picture);
    if (auto sound = pipeline.nextAudioTime()) consider(*sound - soundLead);
    for (const auto& [token, observer] : periodicObservers_) consider(observer.next);
    // With nothing ahead (the decoded media ends here), look again shortly.
    const double at = next ? clockTimeFor(*next) : now() + 1.0 / 240;
    if (timer_ && std::abs(timerAt_ - at) < epsilon) return;
    if (timer_) core::RunLoop::main().cancel(timer_);
    std::weak_ptr<Player> weakSelf = weak_from_this();
    timerAt_ = at;
    timer_ = core::RunLoop::main().schedule(at, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->timer_ = 0;
            self->update();
        }
    });
}

} // namespace media
