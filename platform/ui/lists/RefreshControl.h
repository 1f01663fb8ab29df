#pragma once

#include <memory>

#include "platform/ui/controls/Control.h"

namespace ui {

class ActivityIndicatorView;
class ScrollView;

// Pull-to-refresh for a scroll view (install it with ScrollView::setRefreshControl). Pulling the
// content down past triggerDistance starts refreshing and sends valueChanged, once per pull;
// while refreshing the content rests lower by the control's height so the spinner stays in view,
// until endRefreshing. The spinner takes the tint colour.
class RefreshControl : public Control {
public:
    static constexpr double height = 60;
    static constexpr double triggerDistance = 80;

    RefreshControl();
    ~RefreshControl() override;

    bool isRefreshing() const { return refreshing_; }
    // From code: shows the spinner and reserves its room, without valueChanged.
    void beginRefreshing();
    void endRefreshing();

    // The spinner, for reading its look.
    ActivityIndicatorView& indicator() const { return *indicator_; }

    void tintColorDidChange() override;
    void layoutSubviews() override;

private:
    friend class ScrollView;
    ScrollView* scrollView() const;
    // How far (0...1 of triggerDistance) the content is pulled; moves the spinner into view.
    void setPullProgress(double progress);
    // A pull crossed the trigger: begin and tell the targets.
    void triggerByUser();
    void setRefreshing(bool refreshing);

    std::shared_ptr<ActivityIndicatorView> indicator_;
    bool refreshing_ = false;
};

} // namespace ui
