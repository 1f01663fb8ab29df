#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace ui {

class GestureRecognizerDelegate;
class NavigationBar;
class NavigationController;
class PanGestureRecognizer;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShow(NavigationController& navigationController, ViewController& controller, bool animated);
    virtual void didShow(NavigationController& navigationController, ViewController& controller, bool animated);
};

// A stack of controllers with a navigation bar on top: the top one is shown, pushing slides the
// new one in from the right over 0.35 s, popping slides it out again. The bar shows the top
// controller's navigation item and a back button titled after the controller below; tapping it,
// or swiping right from the left edge, pops. A transition asked for while another runs first
// finishes the running one.
class NavigationController : public ViewController {
public:
    static constexpr double pushDuration = 0.35;
    // How close to the left edge a swipe back must start.
    static constexpr double backSwipeEdgeWidth = 24;

    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // What is on screen: the top controller's presented controller when it presents one.
    ViewController* visibleViewController() const;

    // A controller already in this stack, or in another container, is refused with a log line.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The root stays; returns the popped controller, null when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    // Pops everything above `controller` (which must be in the stack); returns what was popped.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Replaces the stack; the new top is shown with a push when it is new to the stack, a pop
    // when it was below the old top, and no animation when it stays on top.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // The swipe back from the left edge; disable it to keep a screen from being swiped away.
    PanGestureRecognizer& interactivePopGestureRecognizer();
    bool isTransitioning() const { return transition_ != nullptr; }
    // Ends a running transition at once, as if its time were up.
    void finishTransition();

    // The area the top controller's view fills (below the bar, above a visible tab bar).
    Rect contentFrame() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    StatusBarStyle preferredStatusBarStyle() const override;

protected:
    std::vector<ViewController*> appearanceChildren() const override;
    void appearanceWillChange() override { finishTransition(); }

private:
    struct Transition;
    enum class Direction { Push, Pop, None };
    // An interactive show sets the transition up and leaves the views where they are; the swipe
    // moves them and then completes or cancels it.
    void show(std::vector<std::shared_ptr<ViewController>> newStack, Direction direction, bool animated,
              bool interactive = false);
    void completeTransition(std::uint64_t id);
    void cancelTransition(std::uint64_t id);
    void placeSwipe(double progress);
    void updateBar();
    void matchBarToTop();
    void updateTabBarVisibility();
    void layoutChildren();
    void handleEdgePan(PanGestureRecognizer& pan);
    bool isAppearingInWindow() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<PanGestureRecognizer> edgePan_;
    std::shared_ptr<GestureRecognizerDelegate> edgeFilter_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::unique_ptr<Transition> transition_;
    std::uint64_t transitionCounter_ = 0;
};

} // namespace ui
