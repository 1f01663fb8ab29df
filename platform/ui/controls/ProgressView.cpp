/*
 * Shows progress as a coloured child view over the view's own background, which serves as the
 * track. Both setProgress and layoutSubviews place the child through barFrame, so a resize keeps
 * the same fraction filled.
 */
#include "platform/ui/controls/ProgressView.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double animationDuration = 0.25;
}

ProgressView::ProgressView() { init(); }
ProgressView::ProgressView(const Rect& frame) : View(frame) { init(); }
ProgressView::~ProgressView() = default;

void ProgressView::init() {
    setClipsToBounds(true);
    bar_ = std::make_shared<View>();
    bar_->setUserInteractionEnabled(false);
    addSubview(bar_);
    setBackgroundColor(trackTintColor());
    bar_->setBackgroundColor(progressTintColor());
}

Rect ProgressView::barFrame() const {
    const Rect b = bounds();
    // A view 200 wide at progress 0.25 gets a bar 50 wide.
    return {b.minX(), b.minY(), b.size.width * progress_, b.size.height};
}

void ProgressView::setProgress(double progress, bool animated) {
    // The target is stored at once even when animated, so progress() and any layout during the
    // animation already use it.
    progress_ = std::clamp(progress, 0.0, 1.0);
    if (animated) {
        View::animate(animationDuration, [this] { bar_->setFrame(barFrame()); });
    } else {
        View::performWithoutAnimation([this] { bar_->setFrame(barFrame()); });
    }
}

void ProgressView::setProgressTintColor(std::optional<Color> color) {
    progressTint_ = color;
    bar_->setBackgroundColor(progressTintColor());
}

void ProgressView::setTrackTintColor(std::optional<Color> color) {
    trackTint_ = color;
    setBackgroundColor(trackTintColor());
}

Size ProgressView::intrinsicContentSize() const { return {noIntrinsicMetric, 4}; }

void ProgressView::layoutSubviews() {
    View::layoutSubviews();
    bar_->setFrame(barFrame());
}

void ProgressView::tintColorDidChange() {
    View::tintColorDidChange();
    // A colour set explicitly stays; only the default follows the inherited tint.
    if (!progressTint_) bar_->setBackgroundColor(progressTintColor());
}

} // namespace ui
