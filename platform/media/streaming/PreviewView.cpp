#include "platform/media/streaming/PreviewView.h"

#include "platform/ui/images/Image.h"

namespace media {

PreviewView::PreviewView() { init(); }

PreviewView::PreviewView(const core::Rect& frame) : ui::View(frame) { init(); }

PreviewView::~PreviewView() = default;

void PreviewView::init() {
    // The view is made before anyone can hold it weakly, so the relay reaches it by address; the
    // relay goes with the view and never calls it afterwards.
    relay_ = std::make_unique<FrameRelay>([this](const VideoFramePtr& frame) { show(frame); });
    setBackgroundColor(ui::Color::black());
    setClipsToBounds(true);
    layer().setContentsGravity(contentsGravityFor(gravity_));
}

void PreviewView::setVideoGravity(VideoGravity gravity) {
    gravity_ = gravity;
    layer().setContentsGravity(contentsGravityFor(gravity));
}

VideoFramePtr PreviewView::currentFrame() const { return shown_; }

void PreviewView::mixerDidOutput(const VideoFramePtr& frame) { relay_->push(frame); }

void PreviewView::show(const VideoFramePtr& frame) {
    shown_ = frame;
    layer().setContents(imageFromFrame(frame));
}

} // namespace media
