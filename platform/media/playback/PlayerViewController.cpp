/*
 * Builds a player screen and keeps its controls in step with the player. The controls hold no
 * playback state of their own: player observers, button taps and finished seeks end in
 * refreshControls(), which reads everything anew from the player. The player, gravity and
 * visibility may be set before the view is loaded; they are then just stored, and loadView()
 * applies them.
 */
#include "platform/media/playback/PlayerViewController.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/View.h"

namespace media {

namespace {

// Also the side of the square play and close buttons.
constexpr double barHeight = 44;
constexpr double margin = 8;
constexpr double timeLabelWidth = 52;
// How often the controls follow the playback time.
constexpr double controlsInterval = 0.25;

std::shared_ptr<ui::Image> symbol(const char* name) { return ui::Image::systemName(name, 22); }

} // namespace

PlayerViewController::PlayerViewController() = default;

// The player is shared and may outlive this controller, so its observers are taken off here.
PlayerViewController::~PlayerViewController() { stopObserving(); }

// Anything not finite is turned into 0 before the cast, since converting it to an integer is
// undefined. Fractions are dropped: 3725.9 becomes 3725, giving 1 hour, 3725 / 60 % 60 = 2 minutes
// and 5 seconds, "1:02:05". Hours appear from 3600 on.
std::string PlayerViewController::formatTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const auto total = static_cast<long long>(std::floor(seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

void PlayerViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(ui::Color::black());
    setView(root);

    playerLayer_ = PlayerLayer::make(player_);
    playerLayer_->setVideoGravity(gravity_);
    // At index 0 the picture lies beneath the controls added after it.
    root->layer().insertSublayer(playerLayer_, 0);

    controlsBar_ = std::make_shared<ui::View>();
    // Dark enough that the white controls stay legible over the lightest picture (5.7:1 over white).
    controlsBar_->setBackgroundColor(ui::Color::black().withAlphaComponent(0.6));
    root->addSubview(controlsBar_);

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The controller owns the buttons and the buttons own their actions, so a strong capture would
    // be a cycle that keeps all of them alive. Each action looks the controller up when it fires
    // and does nothing once it is gone.
    auto self = [weakSelf]() -> PlayerViewController* {
        auto strong = weakSelf.lock();
        return strong ? static_cast<PlayerViewController*>(strong.get()) : nullptr;
    };

    playPauseButton_ = std::make_shared<ui::Button>();
    playPauseButton_->setImage(symbol("play.circle.fill"));
    playPauseButton_->setTintColor(ui::Color::white());
    playPauseButton_->setAccessibilityIdentifier("player.playPause");
    playPauseButton_->addAction(
        [self](ui::Control&) {
            if (auto* vc = self()) vc->togglePlayback();
        },
        ui::ControlEvent::TouchUpInside);
    controlsBar_->addSubview(playPauseButton_);

    auto makeTimeLabel = [](ui::TextAlignment alignment) {
        auto label = std::make_shared<ui::Label>();
        label->setFont(ui::Font::monospacedDigitSystemFont(12));
        label->setTextColor(ui::Color::white());
        label->setTextAlignment(alignment);
        return label;
    };
    elapsedLabel_ = makeTimeLabel(ui::TextAlignment::Right);
    elapsedLabel_->setAccessibilityIdentifier("player.elapsed");
    controlsBar_->addSubview(elapsedLabel_);

    scrubber_ = std::make_shared<ui::Slider>();
    // A drag leads to one seek when it ends, rather than a run of seeks that each cut off the one
    // before.
    scrubber_->setContinuous(false);
    scrubber_->setMinimumTrackTintColor(ui::Color::white());
    scrubber_->setAccessibilityIdentifier("player.scrubber");
    scrubber_->addAction(
        [self](ui::Control&) {
            if (auto* vc = self()) vc->scrubberChanged();
        },
        ui::ControlEvent::ValueChanged);
    controlsBar_->addSubview(scrubber_);

    remainingLabel_ = makeTimeLabel(ui::TextAlignment::Left);
    remainingLabel_->setAccessibilityIdentifier("player.remaining");
    controlsBar_->addSubview(remainingLabel_);

    closeButton_ = std::make_shared<ui::Button>();
    closeButton_->setImage(symbol("xmark"));
    closeButton_->setTintColor(ui::Color::white());
    closeButton_->setAccessibilityIdentifier("player.close");
    closeButton_->addAction(
        [self](ui::Control&) {
            if (auto* vc = self()) vc->dismiss(true);
        },
        ui::ControlEvent::TouchUpInside);
    root->addSubview(closeButton_);

    failureLabel_ = std::make_shared<ui::Label>();
    failureLabel_->setTextColor(ui::Color::white());
    failureLabel_->setTextAlignment(ui::TextAlignment::Center);
    // No limit on lines: the text is a headline, a line break and a reason of unknown length.
    failureLabel_->setNumberOfLines(0);
    failureLabel_->setAccessibilityIdentifier("player.failure");
    failureLabel_->setHidden(true);
    root->addSubview(failureLabel_);

    controlsBar_->setHidden(!showsControls_);
    // Whether the controller is presented is settled later, so viewWillAppear() decides if this
    // button shows.
    closeButton_->setHidden(true);
    // setPlayer() does not observe while the view is not loaded, so a player set earlier gets its
    // observers here.
    observePlayer();
    refreshControls();
}

void PlayerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (closeButton_) closeButton_->setHidden(!showsControls_ || !presentingViewController());
}

// The picture fills the whole bounds, while the bar and the close button keep clear of the safe
// area's bottom and top. In the bar the scrubber takes what the fixed parts leave: at width 390
// the elapsed label spans 52 to 104, the remaining label starts at 330, and the scrubber runs from
// 112 for 210. Below a width of 180 nothing is left, and the clamp keeps its width at 0 instead of
// negative.
void PlayerViewController::viewDidLayoutSubviews() {
    const ui::Rect bounds = view()->bounds();
    playerLayer_->setFrame(bounds);
    const ui::EdgeInsets safe = view()->safeAreaInsets();
    controlsBar_->setFrame({0, bounds.height() - safe.bottom - barHeight, bounds.width(), barHeight});
    playPauseButton_->setFrame({margin, 0, barHeight, barHeight});
    const double labelsY = (barHeight - 20) / 2;
    elapsedLabel_->setFrame({margin + barHeight, labelsY, timeLabelWidth, 20});
    const double remainingX = bounds.width() - margin - timeLabelWidth;
    remainingLabel_->setFrame({remainingX, labelsY, timeLabelWidth, 20});
    const double scrubberX = margin * 2 + barHeight + timeLabelWidth;
    scrubber_->setFrame({scrubberX, (barHeight - ui::Slider::defaultHeight) / 2,
                         std::max(0.0, remainingX - margin - scrubberX), ui::Slider::defaultHeight});
    closeButton_->setFrame({margin, safe.top + margin, barHeight, barHeight});
    failureLabel_->setFrame({margin, 0, std::max(0.0, bounds.width() - 2 * margin), bounds.height()});
}

void PlayerViewController::setPlayer(std::shared_ptr<Player> player) {
    if (player == player_) return;
    // Must come before player_ changes, because the tokens are valid for the old player only.
    stopObserving();
    player_ = std::move(player);
    if (!isViewLoaded()) return;
    playerLayer_->setPlayer(player_);
    observePlayer();
    refreshControls();
}

void PlayerViewController::setShowsPlaybackControls(bool shows) {
    showsControls_ = shows;
    if (!isViewLoaded()) return;
    controlsBar_->setHidden(!shows);
    // The close button sits on the root view, not in the bar, so hiding the bar does not hide it.
    closeButton_->setHidden(!shows || !presentingViewController());
}

void PlayerViewController::setVideoGravity(VideoGravity gravity) {
    gravity_ = gravity;
    if (playerLayer_) playerLayer_->setVideoGravity(gravity);
}

// Expects no observers to be registered by this controller, since new tokens overwrite the old
// ones. The blocks hold the controller weakly, so a player kept elsewhere does not keep the screen
// alive.
void PlayerViewController::observePlayer() {
    if (!player_) return;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto refresh = [weakSelf] {
        if (auto strong = weakSelf.lock()) static_cast<PlayerViewController&>(*strong).refreshControls();
    };
    timeObserver_ = player_->addPeriodicTimeObserver(controlsInterval, [refresh](double) { refresh(); });
    statusObserver_ = player_->addStatusObserver([refresh](Player::Status) { refresh(); });
    controlObserver_ = player_->addTimeControlStatusObserver([refresh](Player::TimeControlStatus) { refresh(); });
}

void PlayerViewController::stopObserving() {
    if (!player_) return;
    for (auto token : {timeObserver_, statusObserver_, controlObserver_}) player_->removeObserver(token);
    // 0 is never handed out as a token, so a second call cannot take off someone else's observer.
    timeObserver_ = statusObserver_ = controlObserver_ = 0;
}

// Can be called at any time and as often as needed; with no player it shows the stopped state at
// 0:00.
void PlayerViewController::refreshControls() {
    if (!isViewLoaded()) return;
    const bool failed = player_ && player_->status() == Player::Status::Failed;
    // Judged by the rate, not by timeControlStatus(): while the player waits for data the rate
    // stays above 0 and the button still offers pause. togglePlayback() tests the rate too, so
    // icon and action agree.
    const bool playing = player_ && player_->rate() > 0 && !failed;
    playPauseButton_->setImage(symbol(playing ? "pause.circle.fill" : "play.circle.fill"));
    playPauseButton_->setEnabled(player_ && player_->status() == Player::Status::ReadyToPlay);
    // A failed player has nothing to play or pause: it says what happened instead.
    playPauseButton_->setHidden(failed);
    failureLabel_->setHidden(!failed);
    if (failed) failureLabel_->setText(ui::systemText("无法播放", "Cannot play") + "\n" + player_->errorText());

    const auto item = player_ ? player_->currentItem() : nullptr;
    const double time = player_ ? player_->currentTime() : 0;
    elapsedLabel_->setText(formatTime(time));
    // isLive() is false until the item is ready, so a live stream first takes the path below, with
    // a disabled scrubber and "0:00".
    if (item && item->isLive()) {
        scrubber_->setHidden(true);
        remainingLabel_->setText(ui::systemText("直播", "LIVE"));
        return;
    }
    scrubber_->setHidden(false);
    const double duration = item && item->duration() ? *item->duration() : 0;
    scrubber_->setEnabled(duration > 0);
    scrubber_->setMaximumValue(std::max(duration, 0.0));
    // While the user drags, the thumb is left under the finger; the labels go on following
    // playback. Both times are rounded down, so at 5.5 of 65 seconds they read "0:05" and "-0:59",
    // which add up to one second less than the length.
    if (!scrubber_->isTracking()) scrubber_->setValue(time);
    // Time left counts down from a known length; with none (no media yet) there is nothing to count.
    remainingLabel_->setText(duration > 0 ? "-" + formatTime(std::max(0.0, duration - time)) : formatTime(0));
}

void PlayerViewController::togglePlayback() {
    if (!player_) return;
    if (player_->rate() > 0) player_->pause();
    else player_->play();
    // Updates the icon right away instead of waiting for an observer.
    refreshControls();
}

void PlayerViewController::scrubberChanged() {
    if (!player_) return;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The result is ignored on purpose: whether the seek finished or was overtaken, the controls
    // return to the player's actual time.
    player_->seek(scrubber_->value(), [weakSelf](bool) {
        if (auto strong = weakSelf.lock()) static_cast<PlayerViewController&>(*strong).refreshControls();
    });
}

} // namespace media
