/*
 * Puts a player's current picture into the layer's contents. Setting a player registers a frame
 * observer that passes each new picture to show(), which records its pixel size and sets the
 * contents. videoRect() later works out from that size, the bounds and the gravity where the
 * picture lies.
 */
#include "platform/media/playback/PlayerLayer.h"

#include <algorithm>

#include "platform/ui/images/Image.h"

namespace media {

ui::ContentsGravity contentsGravityFor(VideoGravity gravity) {
    switch (gravity) {
    case VideoGravity::ResizeAspect: return ui::ContentsGravity::ResizeAspect;
    case VideoGravity::ResizeAspectFill: return ui::ContentsGravity::ResizeAspectFill;
    case VideoGravity::Resize: return ui::ContentsGravity::Resize;
    }
    return ui::ContentsGravity::ResizeAspect;
}

std::shared_ptr<PlayerLayer> PlayerLayer::make(std::shared_ptr<Player> player) {
    auto layer = std::make_shared<PlayerLayer>();
    // Set after make_shared has returned: inside the constructor weak_from_this() is still empty,
    // and the frame observer could never lock it.
    layer->setPlayer(std::move(player));
    return layer;
}

PlayerLayer::PlayerLayer() {
    setMasksToBounds(true);
    setContentsGravity(contentsGravityFor(gravity_));
}

PlayerLayer::~PlayerLayer() {
    if (player_) player_->removeObserver(frameObserver_);
}

void PlayerLayer::setPlayer(std::shared_ptr<Player> player) {
    if (player == player_) return;
    // The token belongs to the old player, so it is handed back before player_ changes.
    if (player_) player_->removeObserver(frameObserver_);
    frameObserver_ = 0;
    player_ = std::move(player);
    readyForDisplay_ = false;
    setContents(nullptr);
    if (!player_) return;
    // The layer holds its player; the player reaches the layer only weakly.
    std::weak_ptr<Layer> weakSelf = weak_from_this();
    frameObserver_ = player_->addFrameObserver([weakSelf](const VideoFramePtr& frame) {
        if (auto self = weakSelf.lock()) static_cast<PlayerLayer&>(*self).show(frame);
    });
    // A paused player may not show another picture for a long time, so the one it already has is
    // taken over at once.
    show(player_->currentFrame());
}

void PlayerLayer::setVideoGravity(VideoGravity gravity) {
    gravity_ = gravity;
    setContentsGravity(contentsGravityFor(gravity));
}

void PlayerLayer::show(const VideoFramePtr& frame) {
    if (!frame) {
        setContents(nullptr);
        return;
    }
    pictureSize_ = {static_cast<double>(frame->width()), static_cast<double>(frame->height())};
    setContents(imageDrawingFrame(frame)); // converted, if it was not, only when drawn
    readyForDisplay_ = true;
}

core::Rect PlayerLayer::videoRect() const {
    if (!contents() || pictureSize_.width <= 0 || pictureSize_.height <= 0) return {};
    const core::Rect b = bounds();
    if (gravity_ == VideoGravity::Resize) return b;
    // For a 1920x1080 picture in a 400x400 layer, sx is about 0.208 and sy about 0.370.
    // ResizeAspect takes the smaller: 400x225, centred at y 87.5. ResizeAspectFill takes the
    // larger: about 711x400 at x -155.6, so the rectangle reaches beyond the bounds.
    const double sx = b.width() / pictureSize_.width, sy = b.height() / pictureSize_.height;
    const double s = gravity_ == VideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const double w = pictureSize_.width * s, h = pictureSize_.height * s;
    return {b.origin.x + (b.width() - w) / 2, b.origin.y + (b.height() - h) / 2, w, h};
}

} // namespace media
