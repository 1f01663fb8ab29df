#pragma once

#include <functional>
#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class View;
} // namespace ui

namespace services {

// The small card a web sign-in shows over its window while the page is open in the browser: a
// spinner, a line saying so and a cancel button. It stands in front of the app so that nothing is
// changed underneath while the sign-in runs.
class WebAuthenticationWaitSheet : public ui::ViewController {
public:
    // `onCancel` runs when the user taps the cancel button (once; later taps do nothing).
    explicit WebAuthenticationWaitSheet(std::function<void()> onCancel);
    ~WebAuthenticationWaitSheet() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void layoutContent();
    void cancelTapped();

    std::function<void()> onCancel_;
    std::shared_ptr<ui::View> dimmingView_;
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<ui::View> separator_;
    std::shared_ptr<ui::Button> cancelButton_;
};

} // namespace services
