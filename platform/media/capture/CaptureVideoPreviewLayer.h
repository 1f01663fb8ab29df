#pragma once

#include <memory>

#include "platform/media/FrameRelay.h"
#include "platform/media/capture/CaptureSession.h"
#include "platform/media/playback/PlayerLayer.h"
#include "platform/ui/layers/Layer.h"

namespace media {

// Shows what a session's camera captures: the latest picture by the video gravity (aspect fit by
// default), black before the first; drawn like any layer, so snapshots show it. It can lie at
// index 0 of a view's layer, below every subview.
class CaptureVideoPreviewLayer : public ui::Layer {
public:
    static std::shared_ptr<CaptureVideoPreviewLayer> make(std::shared_ptr<CaptureSession> session);
    CaptureVideoPreviewLayer();
    ~CaptureVideoPreviewLayer() override;

    const std::shared_ptr<CaptureSession>& session() const { return session_; }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity);
    // The picture shown now; null before the first.
    const VideoFramePtr& currentFrame() const { return shown_; }

private:
    friend class CaptureSession;
    // From the capturing thread.
    void show(const VideoFramePtr& frame);
    void display(const VideoFramePtr& frame);

    std::shared_ptr<CaptureSession> session_;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    VideoFramePtr shown_;
    std::unique_ptr<FrameRelay> relay_;
};

} // namespace media
