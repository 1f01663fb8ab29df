/*
 * Keeps the root of each view tree, the list of existing windows and the one key window. Windows
 * enter the list when constructed and leave it when destroyed; both the list and the key window
 * hold plain pointers, so the destructor has to clear them. Showing a window or swapping its root
 * controller brackets the change between the begin and end appearance calls, with layout in
 * between. Status bar questions go to the controller found by following the chain of presented
 * controllers up from the root.
 */
#include "platform/ui/views/Window.h"

#include <algorithm>

#include "platform/ui/controllers/PresentationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Appearance.h"

namespace ui {

namespace {

Window* currentKeyWindow = nullptr;

std::vector<Window*>& liveWindows() {
    static std::vector<Window*> windows;
    return windows;
}

} // namespace

Screen& Screen::main() {
    // The initializer runs once, at the first call, so the system appearance is read only then.
    static Screen screen = [] {
        Screen made;
        made.userInterfaceStyle = systemAppearance();
        return made;
    }();
    return screen;
}

Window::Window() : Window(Screen::main().bounds) {}

Window::Window(const Rect& frame) : View(frame), screen_(&Screen::main()) {
    window_ = this;
    liveWindows().push_back(this);
}

const std::vector<Window*>& Window::allWindows() { return liveWindows(); }

Window::~Window() {
    if (currentKeyWindow == this) currentKeyWindow = nullptr;
    std::erase(liveWindows(), this);
    // Subviews outlive nothing of this window: they must not keep pointing at it.
    window_ = nullptr;
}

void Window::setScreenSafeAreaInsets(EdgeInsets insets) {
    if (screenSafeAreaInsets_ == insets) return;
    screenSafeAreaInsets_ = insets;
    setNeedsLayout();
}

void Window::makeKeyWindow() { currentKeyWindow = this; }

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    // A window already on screen just becomes key; its root has appeared and must not get the
    // callbacks a second time.
    if (!isHidden()) return;
    setHidden(false);
    showRoot();
}

void Window::showRoot() {
    if (!root_ || isHidden()) return;
    root_->beginAppearanceTransition(true, false);
    // Lays out before the transition ends, so the root's views have their frames when it is told
    // it has appeared.
    layoutIfNeeded();
    root_->endAppearanceTransition();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_ == controller) return;
    // Holds the old root until its closing appearance call at the end, after root_ has let go of
    // it.
    std::shared_ptr<ViewController> old = root_;
    // Read once, so that each begin call below gets its matching end call even if a callback hides
    // or shows the window.
    const bool shown = !isHidden();
    if (controller) controller->loadViewIfNeeded();
    if (old) {
        // What the old root presents goes with it, top first, without bringing the old root back.
        while (ViewController* presented = old->presentedViewController()) {
            ViewController* top = presented;
            while (ViewController* above = top->presentedViewController()) top = above;
            // Finishing a dismissal under way releases the controller; keep it for the check below.
            const std::shared_ptr<ViewController> keep = top->shared_from_this();
            PresentationController* presentation = top->presentationController();
            presentation->finishTransition();
            // If finishing the transition already completed a dismissal, the controller no longer
            // has this presentation and must not be dismissed twice.
            if (top->presentationController() == presentation) presentation->dismissalTransition(false, nullptr, false);
        }
        if (shown) old->beginAppearanceTransition(false, false);
        // Leaves the view alone if it was never loaded or has since moved under another parent.
        if (const auto& view = old->viewIfLoaded(); view && view->superview() == this) view->removeFromSuperview();
    }
    root_ = std::move(controller);
    if (root_) {
        const std::shared_ptr<View>& view = root_->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        // Index 0 puts the root's view behind subviews added directly to the window.
        insertSubview(view, 0);
        if (shown) root_->beginAppearanceTransition(true, false);
    }
    layoutIfNeeded();
    if (old && shown) old->endAppearanceTransition();
    if (root_ && shown) root_->endAppearanceTransition();
}

void Window::transitionToRootViewController(std::shared_ptr<ViewController> controller, double duration,
                                            std::function<void(bool finished)> completion) {
    // The block captures by reference, so it has to run before this call returns.
    View::transition(*this, duration, AnimationOptions::TransitionCrossDissolve,
                     [&] { setRootViewController(std::move(controller)); }, std::move(completion));
}

ViewController* Window::topmostViewController() const {
    ViewController* top = root_.get();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

StatusBarStyle Window::statusBarStyle() const {
    const ViewController* top = topmostViewController();
    return top ? top->preferredStatusBarStyle() : StatusBarStyle::Default;
}

void Window::layoutSubviews() {
    // Asks only for a loaded view, so that a layout pass never forces the root to load one.
    if (root_ && root_->viewIfLoaded() && root_->viewIfLoaded()->superview() == this) root_->viewIfLoaded()->setFrame(bounds());
}

Window* Window::keyWindow() { return currentKeyWindow; }

} // namespace ui
