/*
 * Shows a spinner above a scroll view's content and holds the refreshing state that the scroll
 * view reads when it works out its insets. While idle, the scroll view feeds in the pull progress
 * and calls triggerByUser at the threshold; begin and end from code take the same setRefreshing
 * path without an event.
 */
#include "platform/ui/lists/RefreshControl.h"

#include <algorithm>

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

RefreshControl::RefreshControl() {
    setOpaque(false);
    indicator_ = std::make_shared<ActivityIndicatorView>();
    indicator_->setHidesWhenStopped(false);
    indicator_->setHidden(true);
    indicator_->setColor(tintColor());
    addSubview(indicator_);
}

RefreshControl::~RefreshControl() = default;

ScrollView* RefreshControl::scrollView() const { return dynamic_cast<ScrollView*>(superview()); }

void RefreshControl::beginRefreshing() { setRefreshing(true); }

void RefreshControl::endRefreshing() { setRefreshing(false); }

void RefreshControl::setRefreshing(bool refreshing) {
    if (refreshing_ == refreshing) return;
    ScrollView* scroll = scrollView();
    // Set before the scroll view is told, because adjustedContentInset reads isRefreshing to
    // decide whether to add the spinner's room.
    refreshing_ = refreshing;
    if (refreshing) {
        indicator_->setHidden(false);
        indicator_->setAlpha(1);
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
        indicator_->setHidden(true);
    }
    if (!scroll) return;
    if (refreshing) {
        scroll->adjustedInsetMaybeChanged();
    } else {
        // The content slides back up under the spinner's room instead of jumping.
        View::animate(ScrollView::scrollAnimationDuration, [&] { scroll->adjustedInsetMaybeChanged(); });
    }
}

void RefreshControl::triggerByUser() {
    setRefreshing(true);
    sendActions(ControlEvent::ValueChanged);
}

void RefreshControl::setPullProgress(double progress) {
    // During a refresh the spinner stays fully visible, so later scrolling must not fade it.
    if (refreshing_) return;
    indicator_->setHidden(progress <= 0);
    indicator_->setAlpha(std::clamp(progress, 0.0, 1.0));
}

void RefreshControl::tintColorDidChange() {
    View::tintColorDidChange();
    indicator_->setColor(tintColor());
}

void RefreshControl::layoutSubviews() {
    // With bounds 100 high and a spinner 20 high, y is 100 - 30 - 10 = 60, which centres it 30
    // above the bottom edge.
    const Size size = indicator_->intrinsicContentSize();
    const Rect b = bounds();
    // The spinner sits in the lowest control-height of the pulled-open gap.
    indicator_->setFrame({(b.size.width - size.width) / 2, b.size.height - height / 2 - size.height / 2, size.width,
                          size.height});
}

} // namespace ui
