#pragma once

#include <memory>

#include "platform/media/FrameRelay.h"
#include "platform/media/playback/PlayerLayer.h"
#include "platform/media/streaming/MediaMixer.h"
#include "platform/ui/views/View.h"

namespace media {

// Shows what a mixer captures: add it to the mixer as an output. The latest picture is drawn,
// filling the view (cut at its edges) unless another gravity is set; black before the first.
class PreviewView : public ui::View, public MixerOutput {
public:
    PreviewView();
    explicit PreviewView(const core::Rect& frame);
    ~PreviewView() override;

    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity);
    // The picture shown now; null before the first.
    VideoFramePtr currentFrame() const;

    void mixerDidOutput(const VideoFramePtr& frame) override;

private:
    void init();
    void show(const VideoFramePtr& frame);

    VideoGravity gravity_ = VideoGravity::ResizeAspectFill;
    VideoFramePtr shown_;
    std::unique_ptr<FrameRelay> relay_;
};

} // namespace media
