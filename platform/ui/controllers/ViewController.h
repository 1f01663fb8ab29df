#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/views/Responder.h"

namespace ui {

class NavigationController;
class NavigationItem;
class PresentationController;
class TabBarController;
class TabBarItem;
class View;
class Window;

enum class ModalPresentationStyle {
    Automatic,          // a page sheet, as the platform's default
    FullScreen,         // covers the window; the presenting view leaves it
    PageSheet,          // a card below the status bar; swipe down may dismiss it
    OverFullScreen,     // covers the window; the presenting view stays underneath
    OverCurrentContext, // as OverFullScreen over the presenting context
};

enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

enum class StatusBarStyle { Default, LightContent, DarkContent };

// Told about a page sheet the user swipes down. Without a delegate the sheet goes and nobody is
// told; a delegate can keep it (shouldDismiss answering false, or isModalInPresentation) and is
// told willDismiss and didDismiss when it goes. A dismiss() from code tells the delegate nothing.
class AdaptivePresentationControllerDelegate {
public:
    virtual ~AdaptivePresentationControllerDelegate() = default;
    virtual bool presentationControllerShouldDismiss(PresentationController& controller);
    virtual void presentationControllerWillDismiss(PresentationController& controller);
    virtual void presentationControllerDidDismiss(PresentationController& controller);
    // The swipe was refused (modal in presentation, or shouldDismiss answered false).
    virtual void presentationControllerDidAttemptToDismiss(PresentationController& controller);
};

// One screen: it owns its view (made on first access, then viewDidLoad once) and is told of the
// view's appearance in the platform's order: viewWillAppear, layout, viewDidAppear; and for the
// outgoing one viewWillDisappear, viewDidDisappear. Containers (navigation and tab bar
// controllers) hold children; a controller presents another modally over the window.
// Controllers live in std::shared_ptr; a parent owns its children and a presenting controller
// owns the one it presents; the back links are plain pointers that go null when the link ends.
class ViewController : public std::enable_shared_from_this<ViewController>, public Responder {
public:
    // Presentation and dismissal, animated, take this long on the clock.
    static constexpr double transitionDuration = 0.5;

    ViewController();
    ~ViewController() override;

    // ---- The view --------------------------------------------------------------------------
    // Loads the view on first access (loadView, then viewDidLoad, once).
    const std::shared_ptr<View>& view();
    const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    // Used by loadView overrides; the view gets this controller as its owner.
    void setView(std::shared_ptr<View> view);

    // Makes a plain, clear view the size of the screen that passes unhandled touches to this
    // controller; override to make another.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // Where in its appearance the view is: the callbacks above move it along.
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    AppearanceState appearanceState() const { return appearance_; }
    bool isAppeared() const { return appearance_ == AppearanceState::Appeared; }

    // Drive the appearance callbacks of a controller whose view a container puts in or takes out
    // of the window; calls repeating the current state do nothing, so a callback runs once per
    // change. Children that take part in the appearance follow (appearanceChildren()).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Told of each change of the appearance state, after the controller's own callback for it
    // (Appearing after viewWillAppear, Appeared after viewDidAppear...), in the order added: a
    // helper that a controller owns follows the controller's appearance without the controller
    // forwarding its callbacks by hand. An observer holds what it needs weakly; it stays for the
    // controller's life.
    using AppearanceObserver = std::function<void(AppearanceState state)>;
    void observeAppearance(AppearanceObserver observer);

    // ---- Title and bar items ---------------------------------------------------------------
    const std::string& title() const { return title_; }
    // Also the navigation item's and the tab bar item's title.
    void setTitle(std::string title);
    NavigationItem& navigationItem();
    TabBarItem& tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    // The item made on first use of tabBarItem(), or the one set.
    const std::shared_ptr<TabBarItem>& tabBarItemPtr() { tabBarItem(); return tabBarItem_; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool value) { hidesBottomBarWhenPushed_ = value; }

    // ---- Appearance overrides --------------------------------------------------------------
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // Asks the window to redraw its status bar in Window::statusBarStyle().
    void setNeedsStatusBarAppearanceUpdate();
    UserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
    // Applies to the view, now or when it loads.
    void setOverrideUserInterfaceStyle(UserInterfaceStyle style);

    // ---- Containment -----------------------------------------------------------------------
    ViewController* parent() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // Calls willMoveToParent(this) on the child; the caller adds the child's view and then calls
    // child->didMoveToParent(this). A child of another parent leaves it first.
    void addChild(std::shared_ptr<ViewController> child);
    // Removes this controller from its parent and calls didMoveToParent(nullptr); the caller has
    // called willMoveToParent(nullptr) and removed the view.
    void removeFromParent();
    virtual void willMoveToParent(ViewController* parent) { (void)parent; }
    virtual void didMoveToParent(ViewController* parent) { (void)parent; }
    // The nearest navigation / tab bar controller at or above this one (a presented controller
    // inside a navigation controller answers that one).
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    // True from addChild until the child has appeared (or its container's transition ended), and
    // while a popped controller disappears: screens tell a push from a return and a pop from
    // being covered with them.
    bool isMovingToParent() const { return movingToParent_; }
    bool isMovingFromParent() const { return movingFromParent_; }

    // ---- Modal presentation ----------------------------------------------------------------
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    // A modal page sheet cannot be swiped away.
    bool isModalInPresentation() const { return modalInPresentation_; }
    void setModalInPresentation(bool value) { modalInPresentation_ = value; }
    // Receives the page-sheet swipe questions while this controller is presented.
    void setPresentationDelegate(std::weak_ptr<AdaptivePresentationControllerDelegate> delegate);
    std::shared_ptr<AdaptivePresentationControllerDelegate> presentationDelegate() const;

    using Completion = std::function<void()>;
    // Presents `controller` over the window from the outermost controller above this one. Refused
    // with a log line when that controller already presents one, a transition is under way, or
    // `controller` is already shown somewhere. `completion` runs when the transition has ended.
    void present(std::shared_ptr<ViewController> controller, bool animated, Completion completion = nullptr);
    // Dismisses what this controller presents (and all above it); when it presents nothing,
    // dismisses the presentation it is part of. Nothing to dismiss: nothing happens.
    void dismiss(bool animated, Completion completion = nullptr);
    ViewController* presentingViewController() const;
    ViewController* presentedViewController() const;
    // The presentation this controller is shown by, while it is presented.
    PresentationController* presentationController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // After the root view comes its controller, then: the presenting controller for a presented
    // one, else the responder above the root view, else the parent.
    Responder* nextResponder() const override;

    // The controller whose root view `view` is, if any.
    static ViewController* owning(const View* view);

protected:
    // The children that appear and disappear with this controller: by default every child whose
    // view is loaded and inside this controller's view. Containers answer their visible child.
    virtual std::vector<ViewController*> appearanceChildren() const;
    // Called before this controller starts to appear or disappear: a container ends a running
    // transition of its own here, so that its children's callbacks stay in order.
    virtual void appearanceWillChange() {}

private:
    friend class NavigationController;
    friend class PresentationController;
    friend class TabBarController;
    void layoutWillRun();
    void layoutDidRun();
    void applyOverrideStyle();
    void tellAppearanceObservers();
    ViewController* outermostPresentingContext();

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    std::vector<AppearanceObserver> appearanceObservers_;
    bool appearanceAnimated_ = false;
    bool appearingByLayout_ = false;
    std::string title_;
    std::unique_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    UserInterfaceStyle overrideStyle_ = UserInterfaceStyle::Unspecified;

    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;

    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::Automatic;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool modalInPresentation_ = false;
    std::weak_ptr<AdaptivePresentationControllerDelegate> presentationDelegate_;
    // Set on both ends while a presentation stands: the presenting one owns it.
    std::shared_ptr<PresentationController> presenting_;
    PresentationController* presentedBy_ = nullptr;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
};

} // namespace ui
