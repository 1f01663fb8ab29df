#include "platform/media/streaming/PreviewView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/Image.h"

namespace media {

PreviewView::PreviewView() { init(); }

PreviewView::PreviewView(const core::Rect& frame) : ui::View(frame) { init(); }

PreviewView::~PreviewView() = default;

void PreviewView::init() {
    setBackgroundColor(ui::Color::black());
    setClipsToBounds(true);
    layer().setContentsGravity(contentsGravityFor(gravity_));
}

void PreviewView::setVideoGravity(VideoGravity gravity) {
    gravity_ = gravity;
    layer().setContentsGravity(contentsGravityFor(gravity));
}

VideoFramePtr PreviewView::currentFrame() const { return shown_; }

void PreviewView::mixerDidOutput(const VideoFramePtr& frame) {
    if (!frame) return;
    std::lock_guard lock(mutex_);
    latest_ = frame;
    if (showPosted_) return; // one hop to the main queue at a time; it shows the newest picture
    showPosted_ = true;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    core::DispatchQueue::main().async([weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<PreviewView&>(*self).showLatest();
    });
}

void PreviewView::showLatest() {
    VideoFramePtr frame;
    {
        std::lock_guard lock(mutex_);
        frame = std::move(latest_);
        showPosted_ = false;
    }
    if (!frame) return;
    shown_ = frame;
    layer().setContents(imageFromFrame(frame));
}

} // namespace media
