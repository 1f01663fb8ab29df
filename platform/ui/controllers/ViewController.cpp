/*
 * Carries one screen through view loading, layout, appearance, containment and modal presentation.
 * The view is built on demand, and setView ties it to its controller through the owners map and a
 * layout observer, so a layout pass can itself start and finish an appearance. The begin and end
 * calls step a four-state machine and hand the same step down to the children. present() hangs a
 * presentation on the top of the parent chain, which is why dismiss() and the lookups climb
 * parents. The links upward are raw pointers, so the code that ends a link must also clear it.
 */
#include "platform/ui/controllers/ViewController.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/PresentationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// Root views and the controllers that own them (main thread only).
std::unordered_map<const View*, ViewController*>& owners() {
    // Both sides are raw pointers: setView adds an entry, and setView or the destructor erases it
    // before the controller lets go of the view.
    static std::unordered_map<const View*, ViewController*> map;
    return map;
}

// The default root view: touches that reach it and no control takes go on to its controller (a
// screen can end editing on a tap anywhere), then up the tree.
class ControllerRootView final : public View, public Responder {
public:
    ControllerRootView(const Rect& frame, ViewController& owner) : View(frame), owner_(&owner) {}
    Responder* nextResponder() const override { return owner_; }
    void forget() { owner_ = nullptr; }

private:
    // Null once the controller is gone or has taken another view; the responder chain then ends at
    // this view.
    ViewController* owner_;
};

} // namespace

// The defaults let every swipe dismiss the sheet and ignore the notices, so a delegate overrides
// just what it needs.
bool AdaptivePresentationControllerDelegate::presentationControllerShouldDismiss(PresentationController&) {
    return true;
}
void AdaptivePresentationControllerDelegate::presentationControllerWillDismiss(PresentationController&) {}
void AdaptivePresentationControllerDelegate::presentationControllerDidDismiss(PresentationController&) {}
void AdaptivePresentationControllerDelegate::presentationControllerDidAttemptToDismiss(PresentationController&) {}

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // What this controller presents goes with it; the presented one forgets its presenter.
    if (presenting_) {
        if (presenting_->containerView()) presenting_->containerView()->removeFromSuperview();
        presenting_->presentedViewController().presentedBy_ = nullptr;
        presenting_.reset();
    }
    // Children are shared and may outlive this parent, so their raw back links are cleared before
    // the list goes.
    for (const auto& child : children_) child->parent_ = nullptr;
    // Someone else may still hold the view. The map entry, the this captured by the layout
    // observer and the root view's owner pointer would all dangle if they stayed.
    if (view_) {
        owners().erase(view_.get());
        view_->layoutState().layoutObserver = nullptr;
        if (auto* root = dynamic_cast<ControllerRootView*>(view_.get())) root->forget();
    }
}

// ---- The view ------------------------------------------------------------------------------

const std::shared_ptr<View>& ViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    // loadingView_ stops recursion: a loadView override that calls view() gets the current view_,
    // null until setView has run, instead of starting another load.
    if (view_ || loadingView_) return;
    loadingView_ = true;
    loadView();
    // An override that set no view falls back to the plain root view; the qualified name bypasses
    // the override.
    if (!view_) ViewController::loadView();
    loadingView_ = false;
    // Runs after view_ is set and the flag is cleared, so viewDidLoad can use view() freely.
    viewDidLoad();
}

void ViewController::loadView() { setView(std::make_shared<ControllerRootView>(Screen::main().bounds, *this)); }

// Unhooks the old view just as the destructor does, then hooks up the new one. A null view leaves
// the controller unloaded, and the next view() runs loadView and viewDidLoad again.
void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) return;
    if (view_) {
        owners().erase(view_.get());
        view_->layoutState().layoutObserver = nullptr;
        if (auto* root = dynamic_cast<ControllerRootView*>(view_.get())) root->forget();
    }
    view_ = std::move(view);
    if (!view_) return;
    owners()[view_.get()] = this;
    // The observer is called with false before a layout pass and with true after it. It captures a
    // plain this, which holds because setView and the destructor reset it.
    view_->layoutState().layoutObserver = [this](bool didLayout) {
        if (didLayout) layoutDidRun();
        else layoutWillRun();
    };
    applyOverrideStyle();
}

ViewController* ViewController::owning(const View* view) {
    auto it = owners().find(view);
    return it == owners().end() ? nullptr : it->second;
}

// A child whose view was put into an appeared parent's view in the window appears with the
// first layout of that view, as its parent will not tell it.
void ViewController::layoutWillRun() {
    // Worked out anew for each pass and kept for layoutDidRun, so that only a pass that began the
    // appearance ends it. Starting before viewWillLayoutSubviews and ending after
    // viewDidLayoutSubviews keeps the order viewWillAppear, layout, viewDidAppear.
    appearingByLayout_ = parent_ && parent_->appearance_ == AppearanceState::Appeared &&
                         appearance_ == AppearanceState::Disappeared && view_->window() &&
                         view_->isDescendant(parent_->view_.get());
    if (appearingByLayout_) beginAppearanceTransition(true, false);
    viewWillLayoutSubviews();
}

void ViewController::layoutDidRun() {
    viewDidLayoutSubviews();
    if (appearingByLayout_) {
        appearingByLayout_ = false;
        endAppearanceTransition();
    }
}

// ---- Appearance ----------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const AppearanceState target = appearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    const AppearanceState done = appearing ? AppearanceState::Appeared : AppearanceState::Disappeared;
    // The hook runs only for a real change of direction, before this controller's state moves.
    // Beginning to appear while Appearing or Appeared skips it.
    if (appearance_ != target && appearance_ != done) appearanceWillChange();
    if (appearing) {
        // A reversal midway is allowed: Disappearing goes straight back to Appearing, so
        // viewWillAppear can follow viewWillDisappear with no viewDidDisappear between them.
        if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
        // Loading first puts viewDidLoad ahead of viewWillAppear.
        loadViewIfNeeded();
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared) return;
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    tellAppearanceObservers();
    // The children are asked for after this controller's own callback, so a child whose view was
    // added in viewWillAppear takes part too.
    for (ViewController* child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        // The end call has no animated argument, so the callback gets the value stored by the
        // matching begin.
        viewDidAppear(appearanceAnimated_);
        // Cleared after viewDidAppear, so isMovingToParent() still answers true inside that
        // callback.
        movingToParent_ = false;
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // In a settled state there is nothing to end: an end without a begin runs no callback and
        // does not reach the children.
        return;
    }
    tellAppearanceObservers();
    for (ViewController* child : appearanceChildren()) child->endAppearanceTransition();
}

void ViewController::observeAppearance(AppearanceObserver observer) {
    if (observer) appearanceObservers_.push_back(std::move(observer));
}

void ViewController::tellAppearanceObservers() {
    if (appearanceObservers_.empty()) return;
    // An observer may add another, or the state may move on inside one: each is told the state it
    // was called for, from a copy of the list as it stood.
    const AppearanceState state = appearance_;
    const std::vector<AppearanceObserver> observers = appearanceObservers_;
    for (const AppearanceObserver& observer : observers) observer(state);
}

std::vector<ViewController*> ViewController::appearanceChildren() const {
    std::vector<ViewController*> result;
    if (!view_) return result;
    for (const auto& child : children_) {
        // viewIfLoaded() is used so that the question itself does not load a child's view;
        // unloaded children are left out.
        const auto& childView = child->viewIfLoaded();
        if (childView && childView->superview() && childView->isDescendant(view_.get())) result.push_back(child.get());
    }
    return result;
}

// ---- Title and bar items -------------------------------------------------------------------

void ViewController::setTitle(std::string title) {
    // title_ is stored first because the two calls below create missing items, which take their
    // title from it.
    title_ = std::move(title);
    navigationItem().setTitle(title_);
    tabBarItem().setTitle(title_);
}

NavigationItem& ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_unique<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return *navigationItem_;
}

TabBarItem& ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return *tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    tabBarItem_ = std::move(item);
    // Only a direct parent counts. The tab bar controller is given its own list again to take up
    // the new item; the parameter is by value, so it works on a copy of that list.
    if (auto* tabs = dynamic_cast<TabBarController*>(parent_)) tabs->setViewControllers(tabs->viewControllers());
}

// ---- Appearance overrides ------------------------------------------------------------------

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    if (view_ && view_->window()) view_->window()->setNeedsDisplay();
}

void ViewController::setOverrideUserInterfaceStyle(UserInterfaceStyle style) {
    overrideStyle_ = style;
    applyOverrideStyle();
}

void ViewController::applyOverrideStyle() {
    if (view_ && overrideStyle_ != UserInterfaceStyle::Unspecified) view_->setOverrideUserInterfaceStyle(overrideStyle_);
}

// ---- Containment ---------------------------------------------------------------------------

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    // A cycle would make every walk up parent_ endless. If A holds B and B holds C, then
    // C.addChild(A) climbs C, B, A, finds A and stops.
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p == child.get()) {
            core::log("[ui] A view controller cannot become a child of its own descendant; ignored");
            return;
        }
    }
    // Leaving the old parent comes before the flag is set, because removeFromParent clears
    // movingToParent_.
    if (child->parent_) child->removeFromParent();
    child->movingToParent_ = true;
    child->willMoveToParent(this);
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // The parent's list may hold the last reference. This one keeps the controller alive until
    // didMoveToParent has returned.
    std::shared_ptr<ViewController> keep;
    if (it != siblings.end()) {
        keep = std::move(*it);
        siblings.erase(it);
    }
    parent_ = nullptr;
    movingToParent_ = false;
    didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() const {
    // The walk starts at the parent, so a navigation controller asked for its own gets the one
    // around it or null.
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* tabs = dynamic_cast<TabBarController*>(p)) return tabs;
    }
    return nullptr;
}

// ---- Modal presentation --------------------------------------------------------------------

void ViewController::setPresentationDelegate(std::weak_ptr<AdaptivePresentationControllerDelegate> delegate) {
    presentationDelegate_ = std::move(delegate);
}

std::shared_ptr<AdaptivePresentationControllerDelegate> ViewController::presentationDelegate() const {
    return presentationDelegate_.lock();
}

ViewController* ViewController::outermostPresentingContext() {
    ViewController* context = this;
    while (context->parent_) context = context->parent_;
    return context;
}

// The presentation belongs to the outermost controller, whichever screen asked. A refused call
// returns without running completion.
void ViewController::present(std::shared_ptr<ViewController> controller, bool animated, Completion completion) {
    if (!controller) return;
    ViewController* presenter = outermostPresentingContext();
    if (presenter->presenting_) {
        core::log("[ui] Attempt to present a view controller on one that is already presenting; ignored");
        return;
    }
    if (presenter->presentedBy_ && presenter->presentedBy_->isTransitioning()) {
        core::log("[ui] Attempt to present a view controller while a presentation is in progress; ignored");
        return;
    }
    // A controller already presented, held by a parent, equal to the presenter or serving as its
    // window's root counts as shown.
    bool shownElsewhere = controller->presentedBy_ || controller->parent_ || controller.get() == presenter;
    if (const auto& v = controller->viewIfLoaded(); v && v->window() && v->window()->rootViewController() == controller) {
        shownElsewhere = true;
    }
    if (shownElsewhere) {
        core::log("[ui] Attempt to present a view controller that is already shown; ignored");
        return;
    }
    auto presentation = std::make_shared<PresentationController>(*presenter, controller);
    // Both ends are linked before the transition starts, so callbacks run by it already find the
    // presentation.
    presenter->presenting_ = presentation;
    controller->presentedBy_ = presentation.get();
    presentation->presentationTransition(animated, std::move(completion));
}

void ViewController::dismiss(bool animated, Completion completion) {
    ViewController* presenter = nullptr;
    if (presenting_) {
        presenter = this;
    } else {
        // Finds the nearest presented controller at or above this one, so a screen deep inside a
        // presented container closes the whole container.
        for (ViewController* p = this; p && !presenter; p = p->parent_) {
            if (p->presentedBy_) presenter = &p->presentedBy_->presentingViewController();
        }
        if (!presenter) {
            // Nothing on the way up is presented, but a sibling's present() may have put a
            // presentation on the outermost controller.
            ViewController* outer = outermostPresentingContext();
            if (outer->presenting_) presenter = outer;
        }
    }
    if (!presenter) return;
    // A reference of its own keeps the presentation alive while presenting_ may be reset below.
    std::shared_ptr<PresentationController> presentation = presenter->presenting_;
    if (presentation->isTransitioning()) {
        if (presentation->presentedViewController().isBeingDismissed()) {
            core::log("[ui] Attempt to dismiss a view controller that is already being dismissed; ignored");
            return;
        }
        presentation->finishTransition();
        // Finishing a presentation still under way can run callbacks that dismiss it; then nothing
        // is left to do.
        if (!presenter->presenting_) return;
    }
    // Presentations above the one that ends go first, at once, top down.
    ViewController& presented = presentation->presentedViewController();
    // With A presenting B, B presenting C and C presenting D, a dismissal from A starts at B: the
    // inner loop stops at C, so D goes first, then C in the next round. B goes last, with the
    // caller's animation. The loop relies on each dismissal without animation clearing
    // presenting_.
    while (presented.presenting_) {
        ViewController* top = &presented;
        while (top->presenting_ && top->presenting_->presentedViewController().presenting_) {
            top = &top->presenting_->presentedViewController();
        }
        top->presenting_->finishTransition();
        if (top->presenting_) top->presenting_->dismissalTransition(false, nullptr);
    }
    presentation->dismissalTransition(animated, std::move(completion));
}

ViewController* ViewController::presentingViewController() const {
    // Only the controller handed to present() has presentedBy_ set, so its children find the
    // presentation by climbing to it.
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p->presentedBy_) return &p->presentedBy_->presentingViewController();
    }
    return nullptr;
}

ViewController* ViewController::presentedViewController() const {
    // This controller's own presentation wins; otherwise the outermost one's is answered, since
    // present() puts it there.
    if (presenting_) return &presenting_->presentedViewController();
    const ViewController* outer = this;
    while (outer->parent_) outer = outer->parent_;
    return outer->presenting_ ? &outer->presenting_->presentedViewController() : nullptr;
}

PresentationController* ViewController::presentationController() const {
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p->presentedBy_) return p->presentedBy_;
    }
    return nullptr;
}

Responder* ViewController::nextResponder() const {
    // A presented controller's chain goes on to its presenter, ahead of whatever view its own sits
    // in.
    if (presentedBy_) return &presentedBy_->presentingViewController();
    if (view_ && view_->superview()) return Responder::forView(view_->superview());
    return parent_;
}

} // namespace ui
