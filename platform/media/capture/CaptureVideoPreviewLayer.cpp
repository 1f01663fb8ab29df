/*
 * Shows a session's pictures as the contents of a layer: the session calls show() on the capturing
 * thread, relay_ takes the picture and calls display(), which keeps the frame and sets it as
 * contents. The layer owns its session, while the session holds the layer weakly, so the two do
 * not keep each other alive.
 */
#include "platform/media/capture/CaptureVideoPreviewLayer.h"

#include "platform/ui/images/Image.h"

namespace media {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::make(std::shared_ptr<CaptureSession> session) {
    auto layer = std::make_shared<CaptureVideoPreviewLayer>();
    layer->session_ = std::move(session);
    // Needs the finished shared_ptr, so it cannot happen in the constructor.
    if (layer->session_) layer->session_->addPreviewLayer(layer);
    return layer;
}

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer()
    : relay_(std::make_unique<FrameRelay>([this](const VideoFramePtr& frame) { display(frame); })) {
    setBackgroundColor(ui::Color::black());
    setMasksToBounds(true);
    setContentsGravity(contentsGravityFor(gravity_));
}

CaptureVideoPreviewLayer::~CaptureVideoPreviewLayer() = default;

void CaptureVideoPreviewLayer::setVideoGravity(VideoGravity gravity) {
    gravity_ = gravity;
    setContentsGravity(contentsGravityFor(gravity));
}

void CaptureVideoPreviewLayer::show(const VideoFramePtr& frame) { relay_->push(frame); }

void CaptureVideoPreviewLayer::display(const VideoFramePtr& frame) {
    shown_ = frame;
    setContents(imageFromFrame(frame));
}

} // namespace media
