#pragma once

#include <memory>
#include <string>

#include "platform/media/playback/Player.h"
#include "platform/media/playback/PlayerLayer.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Label;
class Slider;
class View;
}

namespace media {

// The system's player screen: the player's pictures with playback controls (play/pause, a
// scrubber, the time played and the time left) along the bottom. It can be embedded as a child
// controller or presented; presented, it also offers a close button. Live media shows "LIVE"
// instead of the scrubber.
class PlayerViewController : public ui::ViewController {
public:
    PlayerViewController();
    ~PlayerViewController() override;

    const std::shared_ptr<Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<Player> player);
    bool showsPlaybackControls() const { return showsControls_; }
    void setShowsPlaybackControls(bool shows);
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity);
    bool isReadyForDisplay() const { return playerLayer_ && playerLayer_->isReadyForDisplay(); }

    // The controls, for whoever drives the screen.
    ui::Button& playPauseButton() const { return *playPauseButton_; }
    ui::Slider& scrubber() const { return *scrubber_; }
    ui::Label& elapsedTimeLabel() const { return *elapsedLabel_; }
    ui::Label& remainingTimeLabel() const { return *remainingLabel_; }
    ui::Button& closeButton() const { return *closeButton_; }
    // Shown over the picture while the player has failed, with the player's reason under it.
    ui::Label& failureLabel() const { return *failureLabel_; }
    const std::shared_ptr<PlayerLayer>& playerLayer() const { return playerLayer_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // "1:05", "1:02:03"; "0:00" for anything that is not a time.
    static std::string formatTime(double seconds);

private:
    void observePlayer();
    void stopObserving();
    void refreshControls();
    void togglePlayback();
    void scrubberChanged();

    std::shared_ptr<Player> player_;
    bool showsControls_ = true;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    std::shared_ptr<PlayerLayer> playerLayer_;
    std::shared_ptr<ui::View> controlsBar_;
    std::shared_ptr<ui::Button> playPauseButton_;
    std::shared_ptr<ui::Slider> scrubber_;
    std::shared_ptr<ui::Label> elapsedLabel_;
    std::shared_ptr<ui::Label> remainingLabel_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::Label> failureLabel_;
    Player::ObserverToken timeObserver_ = 0;
    Player::ObserverToken statusObserver_ = 0;
    Player::ObserverToken controlObserver_ = 0;
};

} // namespace media
