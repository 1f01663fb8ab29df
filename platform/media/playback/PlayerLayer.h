#pragma once

#include <functional>
#include <memory>

#include "platform/media/playback/Player.h"
#include "platform/ui/layers/Layer.h"

namespace media {

enum class VideoGravity {
    ResizeAspect,     // the whole picture fits, letterboxed
    ResizeAspectFill, // the picture fills the layer, cut at its edges
    Resize,           // stretched to the layer
};

// Shows the pictures of a player in its bounds (clipped to them), so they appear in the window
// and in snapshots alike. Nothing is drawn before the player's first picture.
class PlayerLayer : public ui::Layer {
public:
    static std::shared_ptr<PlayerLayer> make(std::shared_ptr<Player> player = nullptr);
    PlayerLayer();
    ~PlayerLayer() override;

    const std::shared_ptr<Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<Player> player);
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity);
    // A picture has been shown since the player was set.
    bool isReadyForDisplay() const { return readyForDisplay_; }
    // Where the picture is drawn, in the layer's coordinates; empty before the first picture.
    core::Rect videoRect() const;

private:
    void show(const VideoFramePtr& frame);

    std::shared_ptr<Player> player_;
    Player::ObserverToken frameObserver_ = 0;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    bool readyForDisplay_ = false;
    core::Size pictureSize_;
};

ui::ContentsGravity contentsGravityFor(VideoGravity gravity);

} // namespace media
