/*
 * Keeps a stack of view controllers and shows the last one below a navigation bar. Pushes, pops
 * and setViewControllers first end any running transition, then work out a new stack and hand it
 * to show(), which swaps the stack at once, places the views and either finishes on the spot or
 * leaves a Transition for an animation or the edge swipe to end. completeTransition makes the
 * change final; cancelTransition restores the previous stack after a swipe that was let go early.
 * Each transition has an id, so a late animation callback cannot end a newer one. While
 * transition_ is set, the layout code leaves the content views' frames alone.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// The covered controller's view moves a third of the way along with the top one (parallax).
constexpr double parallax = 0.3;
constexpr double barHideDuration = 0.2;
// A swipe back let go past this share of the width (or flicked faster) completes the pop.
constexpr double swipeCompleteShare = 0.5;
constexpr double swipeCompleteVelocity = 500;

// The swipe back starts only at the left edge, and only while there is a back button.
class EdgeSwipeFilter final : public GestureRecognizerDelegate {
public:
    explicit EdgeSwipeFilter(NavigationController& nav) : nav_(&nav) {}
    // A touch is refused here before the pan can begin: with nothing to pop, during a transition,
    // or when it lies outside the strip at the left edge.
    bool shouldReceiveTouch(GestureRecognizer&, const Touch& touch) override {
        const auto& view = nav_->viewIfLoaded();
        if (!view || nav_->viewControllers().size() < 2 || nav_->isTransitioning()) return false;
        // As on the phone, a screen that hides or replaces the back button cannot be swiped away.
        if (!nav_->navigationBar().backButton()) return false;
        return touch.locationIn(view.get()).x <= NavigationController::backSwipeEdgeWidth;
    }

private:
    NavigationController* nav_;
};

} // namespace

void NavigationControllerDelegate::willShow(NavigationController&, ViewController&, bool) {}
void NavigationControllerDelegate::didShow(NavigationController&, ViewController&, bool) {}

// One change of the stack in flight, from show() until it is completed or cancelled. Going from
// [A, B, C] to [A, D] gives from C, to D, added [D] and removed [B, C]. Either end is null when
// its stack is empty, and both are the same controller when the top does not change.
struct NavigationController::Transition {
    std::uint64_t id = 0;
    Direction direction = Direction::None;
    bool animated = false;
    bool interactive = false;
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    std::vector<std::shared_ptr<ViewController>> added;
    std::vector<std::shared_ptr<ViewController>> removed;
    // Read by cancelTransition alone, to undo a swipe.
    std::vector<std::shared_ptr<ViewController>> previousStack;
};

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController) {
    // No view is loaded yet, so show() completes within this call. It does not reach the animated
    // path, whose weak_from_this() would be empty inside a constructor.
    if (rootViewController) show({std::move(rootViewController)}, Direction::None, false);
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView() {
    auto root = std::make_shared<View>(Screen::main().bounds);
    root->setBackgroundColor(Color::systemBackground());
    setView(root);
    // navigationBar() may already have made the bar for a caller who set it up before the view
    // loaded; that bar and its settings are kept.
    bar_ = bar_ ? bar_ : std::make_shared<NavigationBar>();
    // The bar and the recognizer belong to this controller, so a strong capture in their callbacks
    // would form a cycle and keep it alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    bar_->setBackAction([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(true);
    });
    root->addSubview(bar_);
    edgePan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) {
            self->handleEdgePan(static_cast<PanGestureRecognizer&>(recognizer));
        }
    });
    edgeFilter_ = std::make_shared<EdgeSwipeFilter>(*this);
    edgePan_->setDelegate(edgeFilter_);
    root->addGestureRecognizer(edgePan_);
}

void NavigationController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The stack can be filled before the view exists, and show() inserts no views then. The top
    // view is put in here instead, at index 0 so that it lies below the bar.
    if (ViewController* top = topViewController()) {
        const std::shared_ptr<View>& topView = top->view();
        view()->insertSubview(topView, 0);
    }
    updateBar();
    layoutChildren();
}

NavigationBar& NavigationController::navigationBar() {
    if (!bar_) bar_ = std::make_shared<NavigationBar>();
    return *bar_;
}

PanGestureRecognizer& NavigationController::interactivePopGestureRecognizer() {
    // The recognizer is made in loadView, so the view must be loaded before it can be returned.
    loadViewIfNeeded();
    return *edgePan_;
}

ViewController* NavigationController::visibleViewController() const {
    if (ViewController* presented = presentedViewController()) return presented;
    return topViewController();
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
    // During a transition show() and the methods that end it send the appearance calls to both
    // controllers themselves, so none is reported here.
    if (transition_) return {};
    ViewController* top = topViewController();
    if (top && top->viewIfLoaded() && top->viewIfLoaded()->superview()) return {top};
    return {};
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const {
    ViewController* top = topViewController();
    return top ? top->preferredStatusBarStyle() : StatusBarStyle::Default;
}

// ---- The stack -----------------------------------------------------------------------------

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    if (dynamic_cast<NavigationController*>(controller.get())) {
        core::log("[ui] Pushing a navigation controller is not supported; ignored");
        return;
    }
    // Ends the running transition before the checks, because that can change their answers: a
    // cancelled swipe puts its controller back on the stack, while a completed pop clears the
    // parent of the one that left.
    finishTransition();
    const bool inStack = std::find(stack_.begin(), stack_.end(), controller) != stack_.end();
    if (inStack || controller->parent() || controller->presentingViewController()) {
        core::log("[ui] Pushing a view controller that is already shown is not supported; ignored");
        return;
    }
    auto next = stack_;
    next.push_back(std::move(controller));
    show(std::move(next), Direction::Push, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    finishTransition();
    // The root stays: with one controller or none, nothing is popped and the result is null.
    if (stack_.size() < 2) return nullptr;
    std::shared_ptr<ViewController> popped = stack_.back();
    auto next = stack_;
    next.pop_back();
    show(std::move(next), Direction::Pop, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
    finishTransition();
    // The pointer is only compared, so null or a controller that has left the stack ends in the
    // log line. In [A, B, C, D], popping to B returns [C, D]; popping to the top returns an empty
    // list and starts no transition.
    auto it = std::find_if(stack_.begin(), stack_.end(), [controller](const auto& c) { return c.get() == controller; });
    if (it == stack_.end()) {
        core::log("[ui] Popping to a view controller that is not in the stack; ignored");
        return {};
    }
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    if (popped.empty()) return popped;
    std::vector<std::shared_ptr<ViewController>> next(stack_.begin(), it + 1);
    show(std::move(next), Direction::Pop, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    finishTransition();
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    finishTransition();
    // Nulls go first, since the loop dereferences each entry.
    std::erase(controllers, nullptr);
    std::vector<std::shared_ptr<ViewController>> unique;
    for (auto& c : controllers) {
        const bool duplicate = std::find(unique.begin(), unique.end(), c) != unique.end();
        // Controllers whose parent is this one are let through, so the current stack can be
        // rearranged.
        const bool elsewhere = (c->parent() && c->parent() != this) || dynamic_cast<NavigationController*>(c.get());
        if (duplicate || elsewhere) {
            core::log("[ui] A view controller given to setViewControllers is already shown elsewhere; skipped");
            continue;
        }
        unique.push_back(std::move(c));
    }
    Direction direction = Direction::None;
    // The direction follows the new top. From [A, B, C], setting [A, D] is a push and setting [A,
    // B] is a pop; [X, C] keeps the top, so it has no direction and is not animated.
    if (!unique.empty() && !stack_.empty() && unique.back() != stack_.back()) {
        const bool wasBelow = std::find(stack_.begin(), stack_.end(), unique.back()) != stack_.end();
        direction = wasBelow ? Direction::Pop : Direction::Push;
    }
    show(std::move(unique), direction, animated && direction != Direction::None);
}

bool NavigationController::isAppearingInWindow() const {
    return appearanceState() != AppearanceState::Disappeared && viewIfLoaded() && viewIfLoaded()->window();
}

void NavigationController::show(std::vector<std::shared_ptr<ViewController>> newStack, Direction direction, bool animated,
                                bool interactive) {
    // No transition may be running at this point, as the new one replaces transition_. The stack
    // methods call finishTransition first, and the swipe does not start while one is set.
    auto t = std::make_unique<Transition>();
    t->id = ++transitionCounter_;
    t->direction = direction;
    t->interactive = interactive;
    t->previousStack = stack_;
    t->from = stack_.empty() ? nullptr : stack_.back();
    t->to = newStack.empty() ? nullptr : newStack.back();
    for (const auto& c : newStack) {
        if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) t->added.push_back(c);
    }
    for (const auto& c : stack_) {
        if (std::find(newStack.begin(), newStack.end(), c) == newStack.end()) t->removed.push_back(c);
    }
    for (const auto& c : t->removed) {
        c->movingFromParent_ = true;
        // A swipe may still be cancelled, so its controllers are not told yet that they are
        // leaving; handleEdgePan tells them once the swipe is sure to complete.
        if (!interactive) c->willMoveToParent(nullptr);
    }
    for (const auto& c : t->added) addChild(c);
    stack_ = std::move(newStack);

    const bool visible = isAppearingInWindow();
    // Animation needs a visible view and two different controllers. The code past the early return
    // below relies on this when it dereferences from and to unchecked.
    t->animated = animated && visible && t->from && t->to && t->from != t->to;
    transition_ = std::move(t);
    Transition& tr = *transition_;
    // Loaded before willShow, so the delegate is given a controller that already has its view.
    if (isViewLoaded() && tr.to) tr.to->loadViewIfNeeded();
    if (visible && tr.to) {
        if (auto d = delegate()) d->willShow(*this, *tr.to, tr.animated);
    }
    if (tr.from != tr.to && visible && tr.from) tr.from->beginAppearanceTransition(false, tr.animated);
    if (isViewLoaded() && tr.to) {
        const std::shared_ptr<View>& toView = tr.to->view();
        const std::shared_ptr<View>& fromView = tr.from && tr.from != tr.to ? tr.from->viewIfLoaded() : nullptr;
        if (tr.direction == Direction::Pop && fromView && fromView->superview() == view().get()) {
            // The controller being popped slides out above the one coming back.
            view()->insertSubviewBelow(toView, fromView.get());
        } else if (bar_ && bar_->superview() == view().get()) {
            // A pushed one slides in above the one it covers, below the bar.
            view()->insertSubviewBelow(toView, bar_.get());
        } else {
            view()->addSubview(toView);
        }
        // Without this guard, a call made inside someone else's animation block would animate the
        // new view into place.
        View::performWithoutAnimation([&] { toView->setFrame(contentFrame()); });
    }
    if (tr.from != tr.to && visible && tr.to) tr.to->beginAppearanceTransition(true, tr.animated);
    updateBar();
    updateTabBarVisibility();
    // Settles the bar, the tab bar and the safe area now, so that the contentFrame() read below is
    // current and these changes are not swept into the slide.
    if (visible) view()->window()->layoutIfNeeded();

    if (!tr.animated) {
        completeTransition(tr.id);
        return;
    }
    if (interactive) {
        // The finger drives the views from here. The transition stays open until handleEdgePan
        // settles it or another stack change ends it.
        placeSwipe(0);
        return;
    }
    const double width = view()->bounds().size.width;
    View& toView = *tr.to->view();
    View& fromView = *tr.from->view();
    const Rect rest = contentFrame();
    // Copied out, as the Transition that tr refers to may be gone when the callback runs.
    const std::uint64_t id = tr.id;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto done = [weak, id](bool) {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->completeTransition(id);
    };
    if (tr.direction == Direction::Pop) {
        // In a 400-point view the returning screen starts at -120 and slides to 0 while the
        // leaving one moves from 0 to 400. The push below runs the same path backwards.
        View::performWithoutAnimation([&] { toView.setFrame(rest.offsetBy(-width * parallax, 0)); });
        View::animate(pushDuration, 0, AnimationOptions::CurveEaseInOut, [&] {
            toView.setFrame(rest);
            fromView.setFrame(rest.offsetBy(width, 0));
        }, done);
    } else {
        View::performWithoutAnimation([&] { toView.setFrame(rest.offsetBy(width, 0)); });
        View::animate(pushDuration, 0, AnimationOptions::CurveEaseInOut, [&] {
            toView.setFrame(rest);
            fromView.setFrame(rest.offsetBy(-width * parallax, 0));
        }, done);
    }
}

// A swipe still under the finger, or one sliding back, is undone; anything else jumps to its end.
// A push during a half-finished swipe therefore builds on the stack from before the swipe.
void NavigationController::finishTransition() {
    if (!transition_) return;
    if (transition_->interactive) cancelTransition(transition_->id);
    else completeTransition(transition_->id);
}

void NavigationController::completeTransition(std::uint64_t id) {
    // The animation's callback can arrive after finishTransition has already ended its transition;
    // the id then no longer matches and nothing happens.
    if (!transition_ || transition_->id != id) return;
    // Moved out first, so a callback below that pushes or pops finds no open transition and cannot
    // end this one twice.
    std::unique_ptr<Transition> tr = std::move(transition_);
    const bool visible = isAppearingInWindow();
    if (tr->from && tr->from != tr->to) {
        if (const auto& fromView = tr->from->viewIfLoaded(); fromView && fromView->superview() == viewIfLoaded().get()) {
            fromView->removeFromSuperview();
            // The slide left this view off to the side. It goes back to the resting frame for the
            // next time it is shown.
            View::performWithoutAnimation([&] { fromView->setFrame(contentFrame()); });
        }
    }
    if (tr->to && isViewLoaded()) View::performWithoutAnimation([&] { tr->to->view()->setFrame(contentFrame()); });
    if (tr->from && tr->from != tr->to) tr->from->endAppearanceTransition();
    if (tr->to && tr->from != tr->to) tr->to->endAppearanceTransition();
    // Parents are cleared after the appearance calls have ended. This also takes out views of
    // controllers that left from the middle of the stack.
    for (const auto& c : tr->removed) {
        if (const auto& v = c->viewIfLoaded(); v && v->superview() == viewIfLoaded().get()) v->removeFromSuperview();
        c->removeFromParent();
        c->movingFromParent_ = false;
    }
    for (const auto& c : tr->added) {
        c->didMoveToParent(this);
        c->movingToParent_ = false;
    }
    if (visible && tr->to) {
        // Comes last, when the stack, views and parents are settled, so the delegate may start
        // another change from here.
        if (auto d = delegate()) d->didShow(*this, *tr->to, tr->animated);
    }
}

// ---- The bars ------------------------------------------------------------------------------

void NavigationController::updateBar() {
    if (!bar_) return;
    ViewController* top = topViewController();
    std::optional<std::string> backTitle;
    // The back title comes from the controller below the top: its back item first, then its back
    // title, then its own title, with the system word if the result is empty. With a single
    // controller backTitle stays unset, and the bar shows no back button.
    if (stack_.size() >= 2) {
        NavigationItem& below = stack_[stack_.size() - 2]->navigationItem();
        if (below.backBarButtonItem()) backTitle = below.backBarButtonItem()->displayTitle();
        else if (below.backButtonTitle()) backTitle = *below.backButtonTitle();
        else backTitle = below.title();
        if (backTitle->empty()) backTitle = systemText("返回", "Back");
    }
    bar_->setItems(top ? &top->navigationItem() : nullptr, backTitle, false);
    matchBarToTop();
}

// The bar over a screen is drawn in that screen's colour (an opaque background of its view).
void NavigationController::matchBarToTop() {
    if (!bar_) return;
    const ViewController* top = topViewController();
    const std::shared_ptr<View> body = top ? top->viewIfLoaded() : nullptr;
    std::optional<Color> color = body ? body->backgroundColor() : std::nullopt;
    // Both styles are tested because a colour may be opaque in one and not in the other. A
    // background with alpha 0.9 in dark mode alone is dropped, and the bar falls back to its own
    // default.
    if (color && (color->resolved(UserInterfaceStyle::Light).alpha() < 0.95 ||
                  color->resolved(UserInterfaceStyle::Dark).alpha() < 0.95))
        color.reset();
    bar_->setContentBackgroundColor(color);
    if (TabBarController* tabs = tabBarController(); tabs && tabs->selectedViewController() == this)
        tabs->matchTabBarToShownScreen();
}

void NavigationController::updateTabBarVisibility() {
    TabBarController* tabs = tabBarController();
    if (!tabs || tabs->selectedViewController() != this) return;
    // Any controller above the root can hide the tab bar, so it stays hidden when a further screen
    // is pushed on top of one that hides it. The root's own wish is ignored. The min keeps the
    // start within an empty stack.
    const bool hide = std::any_of(stack_.begin() + std::min<std::size_t>(1, stack_.size()), stack_.end(),
                                  [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
    tabs->setTabBarHidden(hide);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (barHidden_ == hidden) return;
    // Recorded even before the view loads, because contentFrame() and layoutChildren() go by this
    // flag.
    barHidden_ = hidden;
    if (!bar_ || !isViewLoaded()) return;
    const bool animate = animated && view()->window();
    if (!animate) {
        bar_->setHidden(hidden);
        layoutChildren();
        return;
    }
    const Rect shown = Rect(0, 0, view()->bounds().size.width, bar_->frame().size.height);
    const Rect away = shown.offsetBy(0, -shown.size.height);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // A returning bar is made visible and parked above the top edge first, so that it has
    // somewhere to slide in from.
    if (!hidden) {
        bar_->setHidden(false);
        View::performWithoutAnimation([&] { bar_->setFrame(away); });
    }
    View::animate(barHideDuration, [&] {
        bar_->setFrame(hidden ? away : shown);
        // During a transition the content frames belong to the slide or the swipe, and
        // completeTransition sets the final one.
        if (!transition_ && topViewController()) topViewController()->view()->setFrame(contentFrame());
    }, [weak](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        // The flag is read again at the end: if the bar was asked back while sliding away, it must
        // not be hidden now.
        if (self && self->barHidden_ && self->bar_) self->bar_->setHidden(true);
    });
}

Rect NavigationController::contentFrame() const {
    const auto& v = viewIfLoaded();
    if (!v) return Screen::main().bounds;
    const Rect b = v->bounds();
    if (barHidden_ || !bar_) return b;
    // With a top inset of 59, the bar ends at 103, and a view 844 points high leaves 741 for the
    // content. A hidden bar leaves the whole bounds.
    const double barBottom = v->safeAreaInsets().top + NavigationBar::contentHeight;
    return Rect(b.origin.x, b.origin.y + barBottom, b.size.width, std::max(0.0, b.size.height - barBottom));
}

void NavigationController::layoutChildren() {
    if (!isViewLoaded() || !bar_) return;
    const Rect b = view()->bounds();
    const double barHeight = view()->safeAreaInsets().top + NavigationBar::contentHeight;
    if (!barHidden_) bar_->setFrame(Rect(b.origin.x, b.origin.y, b.size.width, barHeight));
    view()->bringSubviewToFront(bar_.get());
    // A layout pass in the middle of a slide would otherwise snap the top view to its resting
    // place.
    if (!transition_) {
        if (ViewController* top = topViewController(); top && top->viewIfLoaded()) top->viewIfLoaded()->setFrame(contentFrame());
    }
}

void NavigationController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutChildren();
    // A screen sets its colour as its view loads, after it was put on the stack.
    if (!transition_) matchBarToTop();
}

// ---- Swipe back ----------------------------------------------------------------------------

void NavigationController::placeSwipe(double progress) {
    if (!transition_ || !transition_->from || !transition_->to) return;
    // At progress 0.5 in a 400-point view, the leaving screen is at 200 and the returning one at
    // -60. Progress 0 and 1 give the start and end positions of the animated pop.
    const Rect rest = contentFrame();
    const double width = view()->bounds().size.width;
    View::performWithoutAnimation([&] {
        transition_->from->view()->setFrame(rest.offsetBy(width * progress, 0));
        transition_->to->view()->setFrame(rest.offsetBy(-width * parallax * (1 - progress), 0));
    });
}

void NavigationController::cancelTransition(std::uint64_t id) {
    if (!transition_ || transition_->id != id) return;
    std::unique_ptr<Transition> tr = std::move(transition_);
    // Swipes alone get here, so from and to are both set. show() had already swapped the stack,
    // and this puts the old one back before updateBar reads it.
    stack_ = tr->previousStack;
    for (const auto& c : tr->added) c->removeFromParent();
    // These were not told that they were leaving, so clearing the flag is enough.
    for (const auto& c : tr->removed) c->movingFromParent_ = false;
    // show() began the opposite appearance changes; these turn both around, and the end calls
    // below close them.
    tr->from->beginAppearanceTransition(true, true);
    tr->to->beginAppearanceTransition(false, true);
    if (const auto& toView = tr->to->viewIfLoaded(); toView && toView->superview() == view().get()) {
        toView->removeFromSuperview();
        View::performWithoutAnimation([&] { toView->setFrame(contentFrame()); });
    }
    View::performWithoutAnimation([&] { tr->from->view()->setFrame(contentFrame()); });
    updateBar();
    updateTabBarVisibility();
    tr->from->endAppearanceTransition();
    tr->to->endAppearanceTransition();
}

void NavigationController::handleEdgePan(PanGestureRecognizer& pan) {
    const double width = view()->bounds().size.width;
    // The progress below divides by the width.
    if (width <= 0) return;
    if (pan.state() == GestureRecognizerState::Began) {
        if (stack_.size() < 2 || transition_ || !isAppearingInWindow()) return;
        auto next = stack_;
        next.pop_back();
        show(std::move(next), Direction::Pop, true, true);
        return;
    }
    // Once a swipe is committed, interactive is false and later events of the same gesture are
    // ignored.
    if (!transition_ || !transition_->interactive) return;
    // Dragging left of the starting point counts as 0, so the top screen cannot leave its resting
    // place to the left.
    const double progress = std::clamp(pan.translationIn(view().get()).x / width, 0.0, 1.0);
    const std::uint64_t id = transition_->id;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Captures by reference because it is called before this method returns; the animation's
    // callback outlives the call and so takes copies.
    auto settle = [&](bool complete) {
        if (complete) {
            // From here on the pop goes through like an animated one.
            transition_->interactive = false;
            for (const auto& c : transition_->removed) c->willMoveToParent(nullptr);
        }
        const Rect rest = contentFrame();
        View& fromView = *transition_->from->view();
        View& toView = *transition_->to->view();
        // The time matches the distance left: let go at 0.8, completing takes a fifth of
        // pushDuration and going back four fifths. The animation gets at least 0.05, so it does
        // not vanish near the ends.
        const double remaining = pushDuration * (complete ? 1 - progress : progress);
        View::animate(std::max(remaining, 0.05), 0, AnimationOptions::CurveEaseOut, [&] {
            fromView.setFrame(complete ? rest.offsetBy(width, 0) : rest);
            toView.setFrame(complete ? rest : rest.offsetBy(-width * parallax, 0));
        }, [weak, id, complete](bool) {
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            if (!self) return;
            if (complete) self->completeTransition(id);
            else self->cancelTransition(id);
        });
    };
    switch (pan.state()) {
    case GestureRecognizerState::Changed:
        placeSwipe(progress);
        break;
    case GestureRecognizerState::Ended:
        // A short, quick flick completes the pop even before the halfway mark.
        settle(progress > swipeCompleteShare || pan.velocityIn(view().get()).x > swipeCompleteVelocity);
        break;
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        // A gesture that was broken off slides back, however far it had come.
        settle(false);
        break;
    default:
        break;
    }
}

} // namespace ui
