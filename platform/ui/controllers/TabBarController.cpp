/*
 * Keeps a list of child controllers, shows the selected one above a tab bar and sends appearance
 * callbacks as the selection changes. The setters and taps meet in select; taps pass through
 * userSelect, which asks the delegate first. tabs_ and selected_ decide what is shown, and the
 * bar's items and index are copied from them. Much of this may run before the view is loaded:
 * select then only records the choice, and loadView attaches the chosen view.
 */
#include "platform/ui/controllers/TabBarController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

bool TabBarControllerDelegate::shouldSelect(TabBarController&, ViewController&) { return true; }
void TabBarControllerDelegate::didSelect(TabBarController&, ViewController&) {}

TabBarController::TabBarController() = default;
TabBarController::~TabBarController() = default;

TabBar& TabBarController::tabBar() {
    if (!tabBar_) {
        tabBar_ = std::make_shared<TabBar>();
        // The bar belongs to this controller, so its handler holds it weakly. The first call must
        // come once a shared_ptr owns the controller; before that the weak pointer is empty and
        // taps would be lost.
        std::weak_ptr<ViewController> weak = weak_from_this();
        tabBar_->setSelectHandler([weak](std::size_t index) {
            if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->userSelect(index);
        });
    }
    return *tabBar_;
}

void TabBarController::loadView() {
    auto root = std::make_shared<View>(Screen::main().bounds);
    root->setBackgroundColor(Color::systemBackground());
    setView(root);
    root->addSubview(tabBar().shared_from_this());
    // Index 0 puts the tab's view beneath the bar.
    if (ViewController* selected = selectedViewController()) root->insertSubview(selected->view(), 0);
    layoutTabs();
}

// Replaces the tabs, skipping nulls, repeats and controllers that have another parent. A selected
// controller that is still in the list stays selected wherever it moves: with B selected in {A, B,
// C}, the list {C, A, B} makes the index 2. Otherwise the first tab is selected.
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (auto& c : controllers) {
        if (!c || std::find(tabs.begin(), tabs.end(), c) != tabs.end()) continue;
        if (c->parent() && c->parent() != this) {
            core::log("[ui] A view controller given to a tab bar controller already has a parent; skipped");
            continue;
        }
        tabs.push_back(std::move(c));
    }
    const std::shared_ptr<ViewController> previous = selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
    const auto keepIt = std::find(tabs.begin(), tabs.end(), previous);
    const bool visible = appearanceState() != AppearanceState::Disappeared && isViewLoaded();

    // The selected tab leaves first when it is dropped.
    if (previous && keepIt == tabs.end()) {
        // The callbacks enclose the removal, so the controller hears that it is about to disappear
        // while its view is still in place.
        if (visible) previous->beginAppearanceTransition(false, false);
        if (const auto& v = previous->viewIfLoaded(); v && v->superview() == viewIfLoaded().get()) v->removeFromSuperview();
        if (visible) previous->endAppearanceTransition();
        // Without this reset, select(0) below would return early when the dropped tab was at index
        // 0, and nothing would be shown.
        selected_ = noSelection;
    }
    // Walks a copy, so the loop holds even if a child's callback changes tabs_.
    for (const auto& old : std::vector<std::shared_ptr<ViewController>>(tabs_)) {
        if (std::find(tabs.begin(), tabs.end(), old) == tabs.end()) {
            old->willMoveToParent(nullptr);
            old->removeFromParent();
        }
    }
    std::vector<std::shared_ptr<ViewController>> added;
    for (const auto& c : tabs) {
        if (c->parent() != this) {
            addChild(c);
            added.push_back(c);
        }
    }
    tabs_ = std::move(tabs);
    // Done only after tabs_ is replaced, so a child that looks at its parent's tabs from
    // didMoveToParent sees the new list.
    for (const auto& c : added) {
        c->didMoveToParent(this);
        c->movingToParent_ = false;
    }
    refreshItems();
    if (tabs_.empty()) {
        selected_ = noSelection;
        tabBar().setSelectedIndex(noSelection);
        return;
    }
    if (keepIt != tabs_.end() && previous) {
        selected_ = static_cast<std::size_t>(std::find(tabs_.begin(), tabs_.end(), previous) - tabs_.begin());
        tabBar().setSelectedIndex(selected_);
    } else {
        select(0);
    }
}

void TabBarController::refreshItems() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (const auto& c : tabs_) {
        c->tabBarItem();
        items.push_back(c->tabBarItemPtr());
    }
    tabBar().setItems(std::move(items));
    // setItems may have moved the bar's own selection to 0 because the list became shorter; this
    // puts the controller's choice back, including no selection.
    tabBar().setSelectedIndex(selected_);
}

ViewController* TabBarController::selectedViewController() const {
    return selected_ < tabs_.size() ? tabs_[selected_].get() : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    // An index out of range is ignored here, whereas the bar's setter of the same name clears the
    // selection.
    if (index >= tabs_.size()) return;
    select(index);
}

void TabBarController::setSelectedViewController(const ViewController* controller) {
    // A null or foreign pointer matches no tab and leaves the selection alone.
    auto it = std::find_if(tabs_.begin(), tabs_.end(), [controller](const auto& c) { return c.get() == controller; });
    if (it != tabs_.end()) select(static_cast<std::size_t>(it - tabs_.begin()));
}

void TabBarController::userSelect(std::size_t index) {
    if (index >= tabs_.size()) return;
    // Held by a strong reference, so the target outlives a delegate that replaces the tabs during
    // these calls.
    std::shared_ptr<ViewController> target = tabs_[index];
    auto d = delegate();
    // A refusal also stops the return to the root below. didSelect, in turn, is sent for a tap on
    // the current tab too.
    if (d && !d->shouldSelect(*this, *target)) return;
    if (index == selected_) {
        // Tapping the tab that shows already takes its stack back to the root.
        if (auto* nav = dynamic_cast<NavigationController*>(target.get())) nav->popToRootViewController(true);
    } else {
        select(index);
    }
    if (d) d->didSelect(*this, *target);
}

// Switches tabs without animation. The old and new views change places between the begin and end
// calls of both controllers, so each hears "will" before the swap and "did" after it. These calls
// are made only while this controller is itself showing.
void TabBarController::select(std::size_t index) {
    if (index >= tabs_.size() || index == selected_) return;
    std::shared_ptr<ViewController> from = selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
    std::shared_ptr<ViewController> to = tabs_[index];
    const bool visible = appearanceState() != AppearanceState::Disappeared && isViewLoaded();
    // Ends a push or pop still running in the tab being left before its view is taken away.
    if (auto* nav = dynamic_cast<NavigationController*>(from.get())) nav->finishTransition();
    // Loaded before selected_ changes, so code run by the load still finds the old tab selected.
    if (isViewLoaded()) to->loadViewIfNeeded();
    if (visible && from) from->beginAppearanceTransition(false, false);
    selected_ = index;
    tabBar().setSelectedIndex(index);
    bool hideBar = false;
    if (auto* nav = dynamic_cast<NavigationController*>(to.get())) {
        const auto& stack = nav->viewControllers();
        // The root was not pushed, so its flag is skipped; one flagged controller anywhere above
        // it hides the bar. min keeps the start within an empty stack.
        hideBar = std::any_of(stack.begin() + std::min<std::size_t>(1, stack.size()), stack.end(),
                              [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
    }
    // Must be set before contentFrame is called below, as that decides whether to leave room for
    // the bar.
    tabBarHidden_ = hideBar;
    if (isViewLoaded()) {
        tabBar().setHidden(hideBar);
        const std::shared_ptr<View>& toView = to->view();
        view()->insertSubview(toView, 0);
        toView->setFrame(contentFrame());
        matchTabBarToShownScreen();
    }
    if (visible) to->beginAppearanceTransition(true, false);
    if (isViewLoaded()) {
        if (from) {
            // The view is removed only if it still sits in this root; one that has moved elsewhere
            // is left there.
            if (const auto& v = from->viewIfLoaded(); v && v->superview() == view().get()) v->removeFromSuperview();
        }
        // Lays the new view out now, so its frames are settled when the "did appear" callback
        // runs.
        if (view()->window()) view()->window()->layoutIfNeeded();
    }
    if (visible && from) from->endAppearanceTransition();
    if (visible) to->endAppearanceTransition();
}

void TabBarController::setTabBarHidden(bool hidden) {
    if (tabBarHidden_ == hidden) return;
    tabBarHidden_ = hidden;
    if (!isViewLoaded()) return;
    tabBar().setHidden(hidden);
    // Gives the bar's strip to the selected view, or takes it back.
    layoutTabs();
}

Rect TabBarController::contentFrame() const {
    const auto& v = viewIfLoaded();
    if (!v) return Screen::main().bounds;
    const Rect b = v->bounds();
    if (tabBarHidden_) return b;
    // With a height of 844 and a bottom inset of 34 the bar takes 83 and the tab 761. The max
    // below keeps a view shorter than the bar from getting a negative height.
    const double barHeight = TabBar::contentHeight + v->safeAreaInsets().bottom;
    return Rect(b.origin.x, b.origin.y, b.size.width, std::max(0.0, b.size.height - barHeight));
}

void TabBarController::layoutTabs() {
    if (!isViewLoaded()) return;
    const Rect b = view()->bounds();
    const double barHeight = TabBar::contentHeight + view()->safeAreaInsets().bottom;
    tabBar().setFrame(Rect(b.origin.x, b.maxY() - barHeight, b.size.width, barHeight));
    // Subviews added since the last pass may cover the bar. tabBar_ is set by now, as the tabBar()
    // call above creates it.
    view()->bringSubviewToFront(tabBar_.get());
    if (ViewController* selected = selectedViewController(); selected && selected->viewIfLoaded()) {
        selected->viewIfLoaded()->setFrame(contentFrame());
    }
}

void TabBarController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutTabs();
    // A screen sets its colour as its view loads, after its tab was selected.
    matchTabBarToShownScreen();
}

// The bar under a screen is drawn to match that screen's colour (an opaque background of its view).
void TabBarController::matchTabBarToShownScreen() {
    // Goes down through nested navigation controllers to the screen on top; an empty stack ends
    // the walk with null, and the bar then keeps its own colour.
    ViewController* shown = selectedViewController();
    while (auto* nav = dynamic_cast<NavigationController*>(shown)) shown = nav->topViewController();
    const std::shared_ptr<View> body = shown ? shown->viewIfLoaded() : nullptr;
    std::optional<Color> color = body ? body->backgroundColor() : std::nullopt;
    // Both appearances must be nearly opaque: a background with alpha 1 in light but 0.9 in dark
    // counts as none.
    if (color && (color->resolved(UserInterfaceStyle::Light).alpha() < 0.95 ||
                  color->resolved(UserInterfaceStyle::Dark).alpha() < 0.95))
        color.reset();
    tabBar().setContentBackgroundColor(color);
}

std::vector<ViewController*> TabBarController::appearanceChildren() const {
    ViewController* selected = selectedViewController();
    // The selected tab is reported only once its view has a superview; the other tabs are children
    // too but are left out.
    if (selected && selected->viewIfLoaded() && selected->viewIfLoaded()->superview()) return {selected};
    return {};
}

StatusBarStyle TabBarController::preferredStatusBarStyle() const {
    ViewController* selected = selectedViewController();
    return selected ? selected->preferredStatusBarStyle() : StatusBarStyle::Default;
}

} // namespace ui
