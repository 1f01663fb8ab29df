/*
 * Checks when a view controller loads its view and in what order its callbacks arrive while window
 * roots, navigation stacks, tabs, modals and plain children change. Controllers from make() write
 * into one log shared by the fixture; a test acts, moves the manual clock with advance() where a
 * transition takes time, and compares take() with the exact sequence expected. Because take() also
 * empties the log, a comparison covers only what happened since the previous one, so callbacks
 * caused by the set-up have to be drained before the step under test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ViewControllerTestSupport.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace {

using testsupport::ControllerTestFixture;
using testsupport::RecordingController;
using Log = std::vector<std::string>;

class ViewControllerLifecycleTests : public ControllerTestFixture {};

TEST_F(ViewControllerLifecycleTests, ViewLoadsOnceOnFirstAccess) {
    auto a = make("A");
    EXPECT_FALSE(a->isViewLoaded());
    // Creating the controller and asking isViewLoaded() must not trigger the load; only view()
    // below does.
    EXPECT_TRUE(take().empty());
    const auto& view = a->view();
    ASSERT_TRUE(view);
    // Both calls find the view already there. A second load would put a second A.viewDidLoad into
    // the log compared next.
    a->view();
    a->loadViewIfNeeded();
    EXPECT_EQ(take(), (Log{"A.viewDidLoad"}));
    // The way back from a view to its controller works as soon as the view is loaded, without a
    // window or a parent.
    EXPECT_EQ(ui::ViewController::owning(view.get()), a.get());
}

// A loadView override that reads view() before setting one gets no view, and no second load.
TEST_F(ViewControllerLifecycleTests, CustomLoadViewIsUsedAndReentryIsHarmless) {
    struct Custom : ui::ViewController {
        void loadView() override {
            // Calls view() from inside the load. It has to return null here; starting another load
            // would call loadView again without end.
            sawDuringLoad = view() != nullptr;
            setView(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10}));
        }
        void viewDidLoad() override { ++loads; }
        // Starts as true so that the check for false below also proves that loadView ran and
        // overwrote it.
        bool sawDuringLoad = true;
        int loads = 0;
    };
    auto c = std::make_shared<Custom>();
    // The width of 10 comes from the view that loadView made, so this shows that the custom view
    // is kept and not replaced by a default one.
    EXPECT_EQ(c->view()->bounds().size.width, 10);
    EXPECT_FALSE(c->sawDuringLoad);
    EXPECT_EQ(c->loads, 1);
}

// Each case builds a scene, clears the log, performs one change, lets the clock run, and
// compares the callbacks with the platform's order.
struct Scene {
    // Three fresh recorders per case. A case that needs only one or two leaves the others
    // untouched, and they then log nothing.
    std::shared_ptr<RecordingController> a, b, c;
    // Both containers start as null; a setup that needs one stores it here so that the change, a
    // separate lambda, can reach the same object.
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::TabBarController> tabs;
};

// One row of the table. The setup may be null when the empty window is the starting point. The
// seconds are how far the clock moves after the change; 0 demands that the callbacks have all come
// without time passing. The expected list must match in full, including order.
struct Case {
    const char* name;
    std::function<void(ui::Window&, Scene&)> setup;
    std::function<void(ui::Window&, Scene&)> change;
    double seconds;
    Log expected;
};

TEST_F(ViewControllerLifecycleTests, CallbacksFollowThePlatformOrder) {
    // The rows share one pattern: an incoming view loads first, then the outgoing screen gets its
    // will-callback before the incoming one, and the did-callbacks follow in the same order. In
    // "root swap" the setup shows A and its three callbacks are dropped; the change then logs
    // B.viewDidLoad, A and B will, A and B did.
    const Case cases[] = {
        {"first root",
         nullptr,
         [](ui::Window& w, Scene& s) { w.setRootViewController(s.a); },
         0,
         {"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}},
        {"root swap",
         [](ui::Window& w, Scene& s) { w.setRootViewController(s.a); },
         [](ui::Window& w, Scene& s) { w.setRootViewController(s.b); },
         0,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"root swap with cross-dissolve",
         [](ui::Window& w, Scene& s) { w.setRootViewController(s.a); },
         [](ui::Window& w, Scene& s) { w.transitionToRootViewController(s.b, 0.35); },
         0.35,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"push animated",
         [](ui::Window& w, Scene& s) {
             // The assignment inside the call keeps the stack in the scene and hands the same
             // pointer to the window.
             w.setRootViewController(s.nav = std::make_shared<ui::NavigationController>(s.a));
         },
         [](ui::Window&, Scene& s) { s.nav->pushViewController(s.b, true); },
         0.35,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"push without animation",
         [](ui::Window& w, Scene& s) {
             // Same start as the animated push and the same expected list; only the time differs,
             // so animation may delay callbacks but not reorder them.
             w.setRootViewController(s.nav = std::make_shared<ui::NavigationController>(s.a));
         },
         [](ui::Window&, Scene& s) { s.nav->pushViewController(s.b, false); },
         0,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"pop animated",
         [](ui::Window& w, Scene& s) {
             w.setRootViewController(s.nav = std::make_shared<ui::NavigationController>(s.a));
             // Pushed without animation so that B is already on screen when the pop starts.
             // Neither view loads again in the expected list, since both were loaded during the
             // setup.
             s.nav->pushViewController(s.b, false);
         },
         [](ui::Window&, Scene& s) { s.nav->popViewController(true); },
         0.35,
         {"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewDidAppear"}},
        {"pop to root skips the middle",
         [](ui::Window& w, Scene& s) {
             w.setRootViewController(s.nav = std::make_shared<ui::NavigationController>(s.a));
             s.nav->pushViewController(s.b, false);
             // The stack is now A, B, C. B disappeared when C covered it, so going back to A must
             // not send B anything, although it is removed as well.
             s.nav->pushViewController(s.c, false);
         },
         [](ui::Window&, Scene& s) { s.nav->popToRootViewController(true); },
         0.35,
         {"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear"}},
        {"present full screen",
         [](ui::Window& w, Scene& s) {
             w.setRootViewController(s.a);
             // Full screen covers the presenter, which is why A gets disappearance callbacks. The
             // page sheet case further down sets no style and expects none for A.
             s.b->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
         },
         [](ui::Window&, Scene& s) { s.a->present(s.b, true); },
         ui::ViewController::transitionDuration,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"dismiss full screen",
         [](ui::Window& w, Scene& s) {
             w.setRootViewController(s.a);
             s.b->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
             // Presented without animation, so B has settled before the dismissal. The change
             // calls dismiss on B itself; the over-full-screen case calls it on the presenter, and
             // both take B away.
             s.a->present(s.b, false);
         },
         [](ui::Window&, Scene& s) { s.b->dismiss(true); },
         ui::ViewController::transitionDuration,
         {"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewDidAppear"}},
        {"present page sheet leaves the presenter alone",
         [](ui::Window& w, Scene& s) { w.setRootViewController(s.a); },
         [](ui::Window&, Scene& s) { s.a->present(s.b, true); },
         ui::ViewController::transitionDuration,
         {"B.viewDidLoad", "B.viewWillAppear", "B.viewDidAppear"}},
        {"dismiss over full screen leaves the presenter alone",
         [](ui::Window& w, Scene& s) {
             w.setRootViewController(s.a);
             // With this style A stays on screen beneath B, so presenting and dismissing leave A's
             // appearance as it was.
             s.b->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
             s.a->present(s.b, false);
         },
         [](ui::Window&, Scene& s) { s.a->dismiss(true); },
         ui::ViewController::transitionDuration,
         {"B.viewWillDisappear", "B.viewDidDisappear"}},
        {"present from a pushed screen covers the stack",
         [](ui::Window& w, Scene& s) {
             w.setRootViewController(s.nav = std::make_shared<ui::NavigationController>(s.a));
             // C is presented by A, which sits inside the stack. A is the visible screen there, so
             // the stack has to pass the disappearance on to it.
             s.c->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
         },
         [](ui::Window&, Scene& s) { s.a->present(s.c, false); },
         0,
         {"C.viewDidLoad", "A.viewWillDisappear", "C.viewWillAppear", "A.viewDidDisappear", "C.viewDidAppear"}},
        {"tab switch",
         [](ui::Window& w, Scene& s) {
             s.tabs = std::make_shared<ui::TabBarController>();
             // The first tab is the one shown at the start. B's view stays unloaded until its tab
             // is selected, hence B.viewDidLoad heads the expected list.
             s.tabs->setViewControllers({s.a, s.b});
             w.setRootViewController(s.tabs);
         },
         [](ui::Window&, Scene& s) { s.tabs->userSelect(1); },
         0,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"tab switch between navigation stacks",
         [](ui::Window& w, Scene& s) {
             s.tabs = std::make_shared<ui::TabBarController>();
             // Each tab wraps its recorder in a navigation stack. The stacks do not log, so the
             // entries show what reaches the screens through two levels of containers.
             s.tabs->setViewControllers(
                 {std::make_shared<ui::NavigationController>(s.a), std::make_shared<ui::NavigationController>(s.b)});
             w.setRootViewController(s.tabs);
         },
         [](ui::Window&, Scene& s) { s.tabs->setSelectedIndex(1); },
         0,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"root swap away from a tab bar reaches the visible tab only",
         [](ui::Window& w, Scene& s) {
             s.tabs = std::make_shared<ui::TabBarController>();
             // B sits in the tab that is never selected. It has not appeared, so it must get
             // neither a load nor a disappearance when the whole tab bar goes.
             s.tabs->setViewControllers(
                 {std::make_shared<ui::NavigationController>(s.a), std::make_shared<ui::NavigationController>(s.b)});
             w.setRootViewController(s.tabs);
         },
         [](ui::Window& w, Scene& s) { w.setRootViewController(s.c); },
         0,
         {"C.viewDidLoad", "A.viewWillDisappear", "C.viewWillAppear", "A.viewDidDisappear", "C.viewDidAppear"}},
        {"root swap dismisses what the old root presents",
         [](ui::Window& w, Scene& s) {
             w.setRootViewController(s.a);
             s.b->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
             // B now covers A, so A has already disappeared and is missing from the expected list.
             // Unlike in a plain root swap, B's two disappearance callbacks both come before
             // C.viewWillAppear: the dismissal is complete before the new root starts to appear.
             s.a->present(s.b, false);
         },
         [](ui::Window& w, Scene& s) { w.setRootViewController(s.c); },
         0,
         {"C.viewDidLoad", "B.viewWillDisappear", "B.viewDidDisappear", "C.viewWillAppear", "C.viewDidAppear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's window of the same name, so a case starts with an empty window and
        // nothing left over from the row before.
        auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 390, 844});
        Scene scene{make("A"), make("B"), make("C"), nullptr, nullptr};
        if (c.setup) c.setup(*window, scene);
        // Lets whatever the setup started run out before the log is dropped; otherwise late set-up
        // callbacks would mix with those of the change.
        advance(1);
        take();
        c.change(*window, scene);
        advance(c.seconds);
        EXPECT_EQ(take(), c.expected);
        // A further second shows that no callback is repeated or arrives late, which the
        // comparison above could not notice.
        advance(1);
        EXPECT_TRUE(take().empty()) << "callbacks after the transition ended";
    }
}

// An animated transition reports its did-callbacks only when its time is up.
TEST_F(ViewControllerLifecycleTests, AnimatedTransitionsEndOnTheClock) {
    auto a = make("A");
    auto b = make("B");
    auto nav = std::make_shared<ui::NavigationController>(a);
    window->setRootViewController(nav);
    take();
    nav->pushViewController(b, true);
    // The two steps lie on either side of the push's end: the table above has it finished after
    // 0.35, so 0.2 falls within it and 0.4 after it.
    advance(0.2);
    EXPECT_EQ(take(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"}));
    // Between its will- and did-callback a controller is in this middle state; isAppeared()
    // becomes true only with the second step.
    EXPECT_EQ(b->appearanceState(), ui::ViewController::AppearanceState::Appearing);
    advance(0.2);
    EXPECT_EQ(take(), (Log{"A.viewDidDisappear", "B.viewDidAppear"}));
    EXPECT_TRUE(b->isAppeared());
    // Uses viewIfLoaded() so that the check itself cannot load a view.
    EXPECT_FALSE(a->viewIfLoaded()->window()) << "the covered screen leaves the window";
}

// A root swap in the middle of a push ends the push first, so every callback comes in order.
TEST_F(ViewControllerLifecycleTests, RootSwapDuringAPush) {
    auto a = make("A");
    auto b = make("B");
    auto nav = std::make_shared<ui::NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, true);
    advance(0.1);
    // Drops the first half of the push: B's load and both will-callbacks. The did-callbacks are
    // still owed at this point.
    take();
    window->setRootViewController(make("C"));
    // After C's load come the two did-callbacks the push still owed, and only then the swap from B
    // to C. Without that order B would be told to disappear before it had finished appearing.
    EXPECT_EQ(take(), (Log{"C.viewDidLoad", "A.viewDidDisappear", "B.viewDidAppear", "B.viewWillDisappear",
                           "C.viewWillAppear", "B.viewDidDisappear", "C.viewDidAppear"}));
    // Runs past the time at which the push would have ended by itself; it must not report its end
    // a second time.
    advance(1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(b->appearanceState(), ui::ViewController::AppearanceState::Disappeared);
}

TEST_F(ViewControllerLifecycleTests, LayoutCallbacksWrapTheRootViewsLayout) {
    auto a = make("A");
    // Has to be set before the controller enters the window, because the first layout happens
    // inside setRootViewController.
    a->recordLayout = true;
    window->setRootViewController(a);
    const Log log = take();
    // The first layout falls between viewWillAppear and viewDidAppear, so a screen has its final
    // size by the time it counts as appeared.
    const Log expected{"A.viewDidLoad", "A.viewWillAppear", "A.viewWillLayoutSubviews", "A.viewDidLayoutSubviews",
                       "A.viewDidAppear"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a->view()->frame(), window->bounds()) << "the root view fills the window";
    // Marks the view and then runs the pass. Only the layout pair is expected, since a new layout
    // is not a new appearance.
    a->view()->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(take(), (Log{"A.viewWillLayoutSubviews", "A.viewDidLayoutSubviews"}));
}

TEST_F(ViewControllerLifecycleTests, ChildContainmentCallsAndForwarding) {
    auto parent = make("P");
    auto child = make("C");
    child->recordContainment = true;
    window->setRootViewController(parent);
    take();
    // The order matters. addChild itself sends willMoveToParent, reading the child's view loads
    // it, and didMoveToParent is left to the caller once the view is in place.
    parent->addChild(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParent(parent.get());
    // The child's appearance callbacks come out of this layout pass; they stand after
    // didMoveToParent in the log. Without the pass they would be missing from the comparison.
    window->layoutIfNeeded();
    EXPECT_EQ(take(),
              (Log{"C.willMoveToParent", "C.viewDidLoad", "C.didMoveToParent", "C.viewWillAppear", "C.viewDidAppear"}));
    EXPECT_EQ(child->parent(), parent.get());
    ASSERT_EQ(parent->children().size(), 1u);

    // The child's view is inside the parent's: it follows the parent's appearance.
    window->setRootViewController(make("X"));
    // In each phase the parent is told before its child, and both have their will-callbacks before
    // the new root gets its own.
    EXPECT_EQ(take(), (Log{"X.viewDidLoad", "P.viewWillDisappear", "C.viewWillDisappear", "X.viewWillAppear",
                           "P.viewDidDisappear", "C.viewDidDisappear", "X.viewDidAppear"}));

    // Leaving mirrors joining: here the caller sends willMoveToParent with null, and
    // removeFromParent sends the didMoveToParent. No appearance callbacks are expected, as the
    // child had already disappeared with its parent.
    child->willMoveToParent(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParent();
    EXPECT_EQ(take(), (Log{"C.willMoveToParent(null)", "C.didMoveToParent(null)"}));
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(ViewControllerLifecycleTests, ContainersAreFoundUpTheParentChain) {
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto tabs = std::make_shared<ui::TabBarController>();
    // Neither a window nor a loaded view is involved; the lookups rest on the parent links alone,
    // a to nav to tabs.
    tabs->setViewControllers({nav});
    EXPECT_EQ(a->navigationController(), nav.get());
    EXPECT_EQ(a->tabBarController(), tabs.get());
    EXPECT_EQ(nav->tabBarController(), tabs.get());
    // The search starts above the controller asked, so a navigation controller does not find
    // itself.
    EXPECT_EQ(nav->navigationController(), nullptr);
    EXPECT_EQ(make("loose")->navigationController(), nullptr);
}

TEST_F(ViewControllerLifecycleTests, TitleFeedsTheBarItems) {
    auto a = make("A");
    // Neither bar item is given a title of its own, so both take the controller's.
    a->setTitle("话题详情");
    EXPECT_EQ(a->navigationItem().title(), "话题详情");
    EXPECT_EQ(a->tabBarItem().title(), "话题详情");
}

TEST_F(ViewControllerLifecycleTests, InterfaceStyleOverrideReachesTheView) {
    auto a = make("A");
    // Set before the view exists, so the controller has to remember the style and apply it when
    // the view loads on the next line.
    a->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    EXPECT_EQ(a->view()->effectiveUserInterfaceStyle(), ui::UserInterfaceStyle::Dark);
    auto b = make("B");
    b->loadViewIfNeeded();
    // Here the view is already loaded, so the style has to be passed on to it at once.
    b->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Light);
    EXPECT_EQ(b->view()->overrideUserInterfaceStyle(), ui::UserInterfaceStyle::Light);
}

TEST_F(ViewControllerLifecycleTests, HiddenWindowShowsItsRootWhenMadeVisible) {
    auto hidden = std::make_shared<ui::Window>(ui::Rect{0, 0, 390, 844});
    hidden->setHidden(true);
    auto a = make("A");
    // Installing a root loads its view even in a hidden window, but the appearance callbacks wait
    // until the window is shown.
    hidden->setRootViewController(a);
    EXPECT_EQ(take(), (Log{"A.viewDidLoad"}));
    hidden->makeKeyAndVisible();
    EXPECT_EQ(take(), (Log{"A.viewWillAppear", "A.viewDidAppear"}));
    EXPECT_TRUE(hidden->isKeyWindow());
    EXPECT_TRUE(hidden->isVisible());
}

// Touches that no control takes reach the screen's controller (screens end editing with it).
TEST_F(ViewControllerLifecycleTests, UnhandledTouchesReachTheController) {
    struct Screen : ui::ViewController {
        // Counts instead of logging; Screen is a plain controller and does not use the shared log.
        void touchesBegan(const std::vector<ui::Touch*>&, const ui::Event&) override { ++touches; }
        int touches = 0;
    };
    auto screen = std::make_shared<Screen>();
    auto plain = std::make_shared<ui::View>(ui::Rect{20, 200, 100, 100});
    screen->view()->addSubview(plain);
    window->setRootViewController(screen);
    // The first tap lands on the inner view, which spans 20 to 120 across and 200 to 300 down; the
    // second lands beside it, on the screen's own view. Both have to travel up to the controller.
    dispatcher->tap({60, 240});
    dispatcher->tap({300, 600});
    EXPECT_EQ(screen->touches, 2);
}

} // namespace
