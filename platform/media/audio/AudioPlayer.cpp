#include "platform/media/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/media/codec/MemoryInput.h"
#include "platform/media/playback/PlaybackPipeline.h"
#include "platform/media/playback/Player.h"
#include "platform/ui/system/SystemText.h"

namespace media {

std::expected<std::shared_ptr<AudioPlayer>, AudioError> AudioPlayer::make(std::vector<std::uint8_t> data) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    auto sound = ffmpeg::probeSound(bytes);
    if (!sound) return std::unexpected(AudioError{ui::systemText("无法播放该音频", "The sound cannot be played")});
    std::shared_ptr<AudioPlayer> player(new AudioPlayer);
    player->data_ = std::move(bytes);
    player->duration_ = sound->duration.value_or(0);
    player->player_ = Player::make();
    return player;
}

AudioPlayer::~AudioPlayer() {
    if (endObserver_) core::NotificationCenter::defaultCenter().removeObserver(endObserver_);
    // The player goes with this object: its worker stops and its sound channel closes now.
}

namespace {

// prepareToPlay() has this much decoded before it returns (all the worker keeps ahead, or the whole
// sound when it is shorter), waiting at most a few seconds of real time for the worker.
constexpr double preparedSeconds = detail::PlaybackLimits{}.forwardSeconds;
constexpr double prepareTimeoutSeconds = 3;

} // namespace

bool AudioPlayer::prepareToPlay() {
    if (item_) return item_->status() != PlayerItem::Status::Failed;
    item_ = std::shared_ptr<PlayerItem>(new PlayerItem(data_));
    player_->replaceCurrentItem(item_);
    std::weak_ptr<AudioPlayer> weakSelf = weak_from_this();
    endObserver_ = core::NotificationCenter::defaultCenter().addObserver(playerItemDidPlayToEndTimeNotification, item_.get(),
                                                                         [weakSelf](const core::Notification&) {
                                                                             if (auto self = weakSelf.lock()) self->finished();
                                                                         });
    statusObserver_ = player_->addStatusObserver([weakSelf](Player::Status status) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (status == Player::Status::ReadyToPlay && self->pendingTime_) {
            const double time = *self->pendingTime_;
            self->pendingTime_.reset();
            self->setCurrentTime(time);
        }
        if (status != Player::Status::Failed) return;
        if (auto listener = self->delegate_.lock()) listener->audioPlayerDecodeErrorDidOccur(*self, AudioError{self->player_->errorText()});
    });
    return item_->pipeline_->waitUntilPlayable(preparedSeconds, prepareTimeoutSeconds);
}

bool AudioPlayer::play() {
    if (!prepareToPlay()) return false;
    player_->setMuted(!AudioSession::sharedInstance().allowsPlayback());
    player_->play();
    return player_->rate() > 0;
}

void AudioPlayer::pause() { player_->pause(); }

void AudioPlayer::stop() { player_->pause(); }

bool AudioPlayer::isPlaying() const { return player_->rate() > 0; }

double AudioPlayer::currentTime() const {
    if (!item_) return pendingTime_.value_or(0);
    return std::min(player_->currentTime(), duration_ > 0 ? duration_ : player_->currentTime());
}

void AudioPlayer::setCurrentTime(double time) {
    time = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, std::max(duration_, 0.0));
    if (!item_ || item_->status() != PlayerItem::Status::ReadyToPlay) {
        pendingTime_ = time;
        return;
    }
    // Playing on from the new time when it was playing; the end passed before no longer holds.
    // Like preparing, the sound there is decoded before this returns.
    const bool wasPlaying = isPlaying();
    player_->seek(time);
    item_->pipeline_->waitUntilPlayable(preparedSeconds, prepareTimeoutSeconds);
    if (wasPlaying) player_->play();
}

double AudioPlayer::volume() const { return player_->volume(); }

void AudioPlayer::setVolume(double volume) { player_->setVolume(volume); }

void AudioPlayer::finished() {
    if (auto listener = delegate_.lock()) listener->audioPlayerDidFinishPlaying(*this, true);
}

} // namespace media
