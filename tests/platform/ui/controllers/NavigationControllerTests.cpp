/*
 * Checks how a navigation controller, its bar and the screens on its stack act together: titles
 * and buttons, push and pop, the edge swipe, appearance callbacks and the tab bar. Tests that call
 * showStack() get a stack with the recording controller A at its root; they then change the stack
 * or touch the bar, advance the simulated clock and compare the log. take() hands over the log and
 * empties it, so each comparison covers just what happened since the last one. A change to the
 * stack takes effect at once, while the "did" callbacks of an animated one wait until its time has
 * passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewControllerTestSupport.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ControllerTestFixture;
using Log = std::vector<std::string>;

class NavigationControllerTests : public ControllerTestFixture {
protected:
    // A navigation controller as the window's root, with A at its root.
    std::shared_ptr<ui::NavigationController> showStack() {
        a = make("A");
        a->setTitle("首页");
        nav = std::make_shared<ui::NavigationController>(a);
        window->setRootViewController(nav);
        // Drops the callbacks caused by showing A, so that a test's log starts with its own
        // actions.
        take();
        return nav;
    }
    // Goes through nav on each call, so it follows a stack replaced by a later showStack(). It
    // must not be used before nav has been set.
    ui::NavigationBar& bar() { return nav->navigationBar(); }

    std::shared_ptr<testsupport::RecordingController> a;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(NavigationControllerTests, BackButtonTitleFollowsTheControllerBelow) {
    struct Case {
        const char* name;
        std::string belowTitle;
        std::optional<std::string> backButtonTitle;
        std::optional<std::string> backItemTitle;
        std::optional<std::string> expected; // nullopt: no back button
        bool hidesBackButton = false;
        bool topHasLeftItem = false;
    };
    // The three titles belong to the controller below and are tried in the order back item, back
    // button title, title, with a word in the app's language as the last resort. The two flags
    // belong to the pushed controller and remove the button whatever those titles say.
    const Case cases[] = {
        {"previous title", "社区", std::nullopt, std::nullopt, "社区"},
        {"back button title wins over the title", "社区", "返回", std::nullopt, "返回"},
        {"back item wins over both", "社区", "返回", "上一页", "上一页"},
        {"empty previous title: the app's language", "", std::nullopt, std::nullopt, "返回"},
        {"hidden back button", "社区", std::nullopt, std::nullopt, std::nullopt, true},
        {"left item replaces it", "社区", std::nullopt, std::nullopt, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a fresh stack for each case, so a back item or title set in one row cannot leak
        // into the next.
        showStack();
        a->setTitle(c.belowTitle);
        a->navigationItem().setBackButtonTitle(c.backButtonTitle);
        if (c.backItemTitle) {
            a->navigationItem().setBackBarButtonItem(
                std::make_shared<ui::BarButtonItem>(*c.backItemTitle, ui::BarButtonItem::Style::Plain, nullptr));
        }
        auto b = make("B");
        b->navigationItem().setHidesBackButton(c.hidesBackButton);
        if (c.topHasLeftItem) {
            b->navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
                ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain, nullptr));
        }
        nav->pushViewController(b, false);
        // Read after the push, because at the root there is no back button to find.
        ui::Button* back = bar().backButton();
        if (c.expected) {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->currentTitle(), c.expected);
        } else {
            EXPECT_EQ(back, nullptr);
        }
    }
}

TEST_F(NavigationControllerTests, RootHasNoBackButtonAndTitleShows) {
    showStack();
    EXPECT_EQ(bar().backButton(), nullptr);
    EXPECT_EQ(bar().titleLabel().text(), "首页");
    // The title is changed on the item while A is already showing, so the bar must notice the
    // change without a push or pop to prompt it.
    a->navigationItem().setTitle("改名");
    EXPECT_EQ(bar().titleLabel().text(), "改名") << "the bar follows its top item";
}

TEST_F(NavigationControllerTests, TappingBackPopsAnimated) {
    showStack();
    auto b = make("B");
    b->setTitle("详情");
    nav->pushViewController(b, true);
    // Lets the push finish and then empties the log; otherwise the callbacks of the push would mix
    // with those of the pop tested below.
    advance(ui::NavigationController::pushDuration);
    take();
    ASSERT_NE(bar().backButton(), nullptr);
    // The button needs its final frame before a touch can be aimed at it.
    window->layoutIfNeeded();
    ASSERT_TRUE(dispatcher->tap(*bar().backButton()));
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "the stack changes at once";
    // At this point the stack already holds one controller, but the animation has not run, so only
    // the "will" half of the callbacks may have arrived.
    EXPECT_EQ(take(), (Log{"B.viewWillDisappear", "A.viewWillAppear"}));
    advance(ui::NavigationController::pushDuration);
    EXPECT_EQ(take(), (Log{"B.viewDidDisappear", "A.viewDidAppear"}));
    EXPECT_EQ(nav->topViewController(), a.get());
    // The local b keeps the popped controller alive, so it can still be asked whether it was fully
    // detached.
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(bar().titleLabel().text(), "首页");
}

TEST_F(NavigationControllerTests, SwipeFromTheLeftEdgePops) {
    struct Case {
        const char* name;
        double fromX, toX;
        bool pops;
        Log expected;
        bool hidesBackButton = false;
    };
    // A drag from 5 to 300 completes the pop. One from 5 to 60 starts it and then turns back, so
    // both screens get a second, reversed pair of "will" calls: B ends with viewDidAppear without
    // ever having had viewDidDisappear, and A the other way round. A start at 120 is too far from
    // the edge to begin anything, and the last row repeats the successful drag with the back
    // button hidden to show that this switches the gesture off.
    const Case cases[] = {
        {"long swipe from the edge",
         5,
         300,
         true,
         {"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewDidAppear"}},
        {"short swipe springs back",
         5,
         60,
         false,
         {"B.viewWillDisappear", "A.viewWillAppear", "B.viewWillAppear", "A.viewWillDisappear", "B.viewDidAppear",
          "A.viewDidDisappear"}},
        {"swipe away from the edge does nothing", 120, 380, false, {}},
        {"no back button, no swipe", 5, 300, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showStack();
        auto b = make("B");
        b->navigationItem().setHidesBackButton(c.hidesBackButton);
        nav->pushViewController(b, false);
        window->layoutIfNeeded();
        take();
        // The height stays at 400 throughout, so the movement is purely horizontal and well below
        // the bar.
        dispatcher->drag({c.fromX, 400}, {c.toX, 400}, 10, 1.0);
        // After the finger lifts, the screen still has to slide out or spring back; the time is
        // given here so that the checks see the settled state.
        advance(1);
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(nav->viewControllers().size(), c.pops ? 1u : 2u);
        EXPECT_FALSE(nav->isTransitioning());
        ui::ViewController* top = nav->topViewController();
        // The drag moves the views by hand, so whichever screen ends on top must be back exactly
        // at the content frame, and still in the window, after a completed pop as well as an
        // abandoned one.
        EXPECT_EQ(top->viewIfLoaded()->frame(), nav->contentFrame()) << "the top view rests in place";
        EXPECT_TRUE(top->viewIfLoaded()->window());
    }
}

TEST_F(NavigationControllerTests, BarButtonItemsShowAndAct) {
    showStack();
    // One counter serves two buttons: save adds 1 and share adds 10, so the total tells which of
    // them acted. It reads 1 after the first tap and 11 at the end, which leaves no room for a
    // stray action from the disabled item.
    int saves = 0;
    auto save = std::make_shared<ui::BarButtonItem>("发布", ui::BarButtonItem::Style::Done, [&] { ++saves; });
    auto share = std::make_shared<ui::BarButtonItem>(ui::Image::systemName("square.and.arrow.up"),
                                                     ui::BarButtonItem::Style::Plain, [&] { saves += 10; });
    auto done = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::Done, nullptr);
    // The first item in the list takes the outermost place, so save ends up to the right of share.
    a->navigationItem().setRightBarButtonItems({save, share});
    a->navigationItem().setLeftBarButtonItem(done);
    window->layoutIfNeeded();

    ui::Button* saveButton = bar().buttonFor(*save);
    ASSERT_NE(saveButton, nullptr);
    EXPECT_EQ(saveButton->currentTitle(), "发布");
    EXPECT_EQ(bar().buttonFor(*done)->currentTitle(), "完成") << "stock items speak the app's language";
    // This item is never put on the bar; its image is asked of the item itself.
    auto add = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::Add, nullptr);
    EXPECT_EQ(add->displayImage()->symbolName(), "plus") << "stock items without text show their symbol";
    EXPECT_TRUE(bar().buttonFor(*share)->currentImage());
    EXPECT_GT(saveButton->frame().minX(), bar().buttonFor(*share)->frame().minX()) << "right items run inwards";

    ASSERT_TRUE(dispatcher->tap(*saveButton));
    EXPECT_EQ(saves, 1);
    save->setEnabled(false);
    window->layoutIfNeeded();
    // The button is looked up again after the layout, so the test does not depend on the bar
    // keeping the same button when an item changes. The result of the tap is not checked, since
    // the counter shows whether the item acted.
    dispatcher->tap(*bar().buttonFor(*save));
    EXPECT_EQ(saves, 1) << "a disabled item does not act";
    ASSERT_TRUE(dispatcher->tap(*bar().buttonFor(*share)));
    EXPECT_EQ(saves, 11);
}

// Neighbouring items stand a finger's 44 pt apart, middle to middle, however narrow they are drawn;
// a wide text item keeps the bar's usual 8 pt from its neighbour.
TEST_F(NavigationControllerTests, NeighbouringItemsLeaveEachAFingersRoom) {
    showStack();
    auto symbol = [](const char* name) {
        return std::make_shared<ui::BarButtonItem>(ui::Image::systemName(name), ui::BarButtonItem::Style::Plain,
                                                   [] {});
    };
    auto share = symbol("square.and.arrow.up"), bookmark = symbol("bookmark"), close = symbol("xmark"),
         more = symbol("ellipsis");
    auto publish = std::make_shared<ui::BarButtonItem>("发布全部内容", ui::BarButtonItem::Style::Done, [] {});
    // Right items are listed from the edge inwards: share is outermost, then bookmark, then the
    // wide publish. Left items also start at their edge, so close lies to the left of more, and
    // the subtractions below are ordered to give positive distances.
    a->navigationItem().setRightBarButtonItems({share, bookmark, publish});
    a->navigationItem().setLeftBarButtonItems({close, more});
    window->layoutIfNeeded();
    auto frame = [&](const std::shared_ptr<ui::BarButtonItem>& item) {
        ui::Button* button = bar().buttonFor(*item);
        // An item without a button yields an empty rectangle, so the test carries on with zeros
        // instead of reading through a null pointer.
        return button ? button->frame() : ui::Rect{};
    };
    // The small allowance absorbs floating-point rounding, so a distance of exactly 44 does not
    // fail.
    EXPECT_GE(frame(share).midX() - frame(bookmark).midX(), 44 - 1e-9) << "the two right symbols";
    EXPECT_GE(frame(more).midX() - frame(close).midX(), 44 - 1e-9) << "the two left symbols";
    EXPECT_NEAR(frame(bookmark).minX() - frame(publish).maxX(), 8, 1e-9) << "a wide item keeps 8 pt";
    EXPECT_LT(frame(share).maxX(), bar().bounds().maxX()) << "the outermost item stays on the bar";
}

// An item acting on a screen does nothing once the screen is gone.
TEST_F(NavigationControllerTests, TargetActionFollowsTheScreensLife) {
    struct Screen : ui::ViewController {
        void closeTapped() { ++closes; }
        int closes = 0;
    };
    auto screen = std::make_shared<Screen>();
    // The action is bound to the screen by reference and must not keep it alive, or the reset
    // below would not destroy it.
    auto item = std::make_shared<ui::BarButtonItem>(ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain,
                                                    ui::BarButtonItem::target(*screen, &Screen::closeTapped));
    item->sendAction();
    EXPECT_EQ(screen->closes, 1);
    // This gives up the test's only pointer to the screen. The action sent afterwards has no
    // counter left to check; the test passes if the call returns without touching the destroyed
    // screen.
    screen.reset();
    item->sendAction();
}

TEST_F(NavigationControllerTests, PushedScreenSlidesInAboveTheCoveredOne) {
    showStack();
    auto b = make("B");
    // The clock is not advanced before the order is checked, so the push is still running and both
    // screens' views are in the hierarchy.
    nav->pushViewController(b, true);
    const auto& subviews = nav->view()->subviews();
    // Later subviews are drawn over earlier ones, so a greater index means nearer the front. A
    // view that is not found gives the number of subviews, which lies past every real index.
    auto indexOf = [&](const ui::View* v) {
        return std::find_if(subviews.begin(), subviews.end(), [v](const auto& s) { return s.get() == v; }) -
               subviews.begin();
    };
    EXPECT_GT(indexOf(b->view().get()), indexOf(a->view().get()));
    EXPECT_GT(indexOf(&bar()), indexOf(b->view().get())) << "the bar stays on top";
    // The pushed screen counts as visible from the start of the animation, not from its end.
    EXPECT_EQ(nav->visibleViewController(), b.get());
    advance(ui::NavigationController::pushDuration);
    auto sheet = make("S");
    b->present(sheet, false);
    // A screen presented over the top controller takes its place as the visible one, although the
    // stack itself has not changed.
    EXPECT_EQ(nav->visibleViewController(), sheet.get());
}

// Screens tell a pop from being covered, and a push from a return.
TEST_F(NavigationControllerTests, MovingFlagsDuringPushAndPop) {
    struct Screen : ui::ViewController {
        // The flags are read inside the callbacks because they describe the move in progress; once
        // the pop is over, isMovingFromParent() is false again, as the last check shows.
        void viewWillAppear(bool) override { seen.push_back(isMovingToParent() ? "appear: pushed" : "appear: return"); }
        void viewWillDisappear(bool) override {
            seen.push_back(isMovingFromParent() ? "disappear: popped" : "disappear: covered");
        }
        std::vector<std::string> seen;
    };
    // This test builds its own stack instead of calling showStack(), since it needs its own Screen
    // type at the root.
    auto first = std::make_shared<Screen>();
    auto second = std::make_shared<Screen>();
    nav = std::make_shared<ui::NavigationController>(first);
    window->setRootViewController(nav);
    nav->pushViewController(second, true);
    advance(1);
    nav->popViewController(true);
    advance(1);
    // The root hears three calls: its first appearance, being covered, and the return. The text of
    // the first is left open, because only the push and the pop are under test.
    ASSERT_EQ(first->seen.size(), 3u);
    EXPECT_EQ(first->seen[1], "disappear: covered");
    EXPECT_EQ(first->seen[2], "appear: return");
    EXPECT_EQ(second->seen, (std::vector<std::string>{"appear: pushed", "disappear: popped"}));
    EXPECT_FALSE(second->isMovingFromParent());
}

TEST_F(NavigationControllerTests, TitleViewReplacesTheTitle) {
    showStack();
    // A's title is still set, so the check shows that a title view hides the label even when there
    // is text for it. The half-point tolerance allows the centred frame to be rounded.
    auto custom = std::make_shared<ui::View>(ui::Rect{0, 0, 120, 30});
    a->navigationItem().setTitleView(custom);
    window->layoutIfNeeded();
    EXPECT_EQ(custom->superview(), &bar());
    EXPECT_TRUE(bar().titleLabel().isHidden());
    EXPECT_NEAR(custom->frame().midX(), bar().bounds().midX(), 0.5);
}

TEST_F(NavigationControllerTests, StackOperations) {
    showStack();
    auto b = make("B");
    auto c = make("C");
    auto d = make("D");
    // Replaces the whole stack in one step; b is attached to the navigation controller even though
    // it lies in the middle and c is on top.
    nav->setViewControllers({a, b, c}, false);
    EXPECT_EQ(nav->topViewController(), c.get());
    EXPECT_EQ(b->navigationController(), nav.get());

    nav->pushViewController(c, false);
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "a controller already in the stack is refused";
    // The wrapper is refused, so d never joins the stack and can stand for an unknown controller
    // in the check further down.
    nav->pushViewController(std::make_shared<ui::NavigationController>(d), false);
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "a navigation controller cannot be pushed";

    // The target stays, and the removed controllers come back from the lowest to the highest, here
    // b and then c.
    auto popped = nav->popToViewController(a.get(), false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(popped[1], c);
    EXPECT_EQ(nav->popViewController(false), nullptr) << "the root stays";
    EXPECT_TRUE(nav->popToViewController(d.get(), false).empty()) << "not in the stack";

    // A push while another one animates finishes the running one first.
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);
    // One duration is enough for two pushes: starting the second completes the first on the spot,
    // so only the move to c still needs time.
    advance(ui::NavigationController::pushDuration);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{a, b, c}));
    EXPECT_TRUE(c->isAppeared());
    // Although its own push was cut short, b must end up fully disappeared, with its view out of
    // the window.
    EXPECT_EQ(b->appearanceState(), ui::ViewController::AppearanceState::Disappeared);
    EXPECT_FALSE(b->viewIfLoaded()->window());
}

TEST_F(NavigationControllerTests, DelegateHearsWillShowAndDidShow) {
    // Writes into the fixture's own log, so the delegate's calls and the controllers' callbacks
    // form a single sequence whose order can be compared.
    struct Recorder : ui::NavigationControllerDelegate {
        explicit Recorder(std::shared_ptr<Log> log) : log(std::move(log)) {}
        void willShow(ui::NavigationController&, ui::ViewController&, bool animated) override {
            log->push_back(animated ? "willShow animated" : "willShow");
        }
        void didShow(ui::NavigationController&, ui::ViewController&, bool animated) override {
            log->push_back(animated ? "didShow animated" : "didShow");
        }
        std::shared_ptr<Log> log;
    };
    showStack();
    auto recorder = std::make_shared<Recorder>(log);
    nav->setDelegate(recorder);
    // B's view is loaded before the delegate hears willShow, so a delegate may already work with
    // it. The two delegate calls then enclose all four appearance callbacks, with didShow coming
    // last.
    nav->pushViewController(make("B"), true);
    advance(ui::NavigationController::pushDuration);
    EXPECT_EQ(take(), (Log{"B.viewDidLoad", "willShow animated", "A.viewWillDisappear", "B.viewWillAppear",
                           "A.viewDidDisappear", "B.viewDidAppear", "didShow animated"}));
}

TEST_F(NavigationControllerTests, HiddenBarGivesTheScreenTheWholeView) {
    showStack();
    // Kept as a copy, since the content frame changes when the bar is hidden and this value is
    // needed again at the end.
    const ui::Rect withBar = nav->contentFrame();
    EXPECT_EQ(withBar.minY(), window->screenSafeAreaInsets().top + ui::NavigationBar::contentHeight);
    nav->setNavigationBarHidden(true, true);
    window->layoutIfNeeded();
    // The content frame covers the whole view as soon as hiding begins; the bar itself is marked
    // hidden only once the animation has ended, hence the advance below.
    EXPECT_EQ(nav->contentFrame(), nav->view()->bounds());
    advance(0.3);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(a->view()->frame(), nav->view()->bounds());
    // Without animation the bar is back after a layout, so no time needs to pass here.
    nav->setNavigationBarHidden(false, false);
    window->layoutIfNeeded();
    EXPECT_FALSE(bar().isHidden());
    EXPECT_EQ(a->view()->frame(), withBar);
}

TEST_F(NavigationControllerTests, AppearanceSettings) {
    showStack();
    ui::TextAttributes attributes;
    attributes.foregroundColor = ui::Color::fromHex(0xE0E0E0);
    bar().setTitleTextAttributes(attributes);
    bar().setBarTintColor(ui::Color::fromHex(0x101020));
    bar().setTintColor(ui::Color::fromHex(0x00FFFF));
    EXPECT_EQ(bar().titleLabel().textColor(), ui::Color::fromHex(0xE0E0E0));
    EXPECT_EQ(bar().backgroundColor(), ui::Color::fromHex(0x101020));
    // The tint was set before this push, so the back button does not exist until afterwards and
    // has to pick up the colour when it is made.
    auto b = make("B");
    nav->pushViewController(b, false);
    ASSERT_NE(bar().backButton(), nullptr);
    EXPECT_EQ(bar().backButton()->tintColor(), ui::Color::fromHex(0x00FFFF)) << "items take the bar's tint";
}

TEST_F(NavigationControllerTests, TabBarHidesForScreensPushedWithThatWish) {
    // Uses a stack of its own inside a tab controller and leaves nav unset, so bar() cannot be
    // used in this test.
    auto root = make("A");
    auto stack = std::make_shared<ui::NavigationController>(root);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({stack, std::make_shared<ui::NavigationController>(make("B"))});
    window->setRootViewController(tabs);
    EXPECT_FALSE(tabs->isTabBarHidden());
    auto detail = make("D");
    detail->setHidesBottomBarWhenPushed(true);
    stack->pushViewController(detail, true);
    // The tab bar goes away when the push starts, with no time advanced.
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_TRUE(tabs->tabBar().isHidden());
    // E has not asked for the bar to be hidden; D, now in the middle of the stack, keeps it
    // hidden. Looking at the top controller alone would bring the bar back here.
    auto deeper = make("E");
    stack->pushViewController(deeper, false);
    EXPECT_TRUE(tabs->isTabBarHidden()) << "stays hidden while that screen is in the stack";
    stack->popToRootViewController(true);
    advance(1);
    EXPECT_FALSE(tabs->isTabBarHidden());
    // With the tab bar back, the root's view must end where the bar begins instead of running
    // beneath it; half a point is allowed for rounding.
    EXPECT_LT(root->view()->frame().maxY(), tabs->tabBar().frame().minY() + 0.5);
}

// The back button reads on the bar in either appearance: the pushed screen passes the layout and
// legibility check its snapshot runs.
TEST(NavigationBarLook, BackButtonReadsOnTheBarInBothAppearances) {
    for (const ui::UserInterfaceStyle style : {ui::UserInterfaceStyle::Light, ui::UserInterfaceStyle::Dark}) {
        const bool light = style == ui::UserInterfaceStyle::Light;
        SCOPED_TRACE(light ? "light" : "dark");
        // A new harness for each appearance keeps the second pass free of views and colours left
        // from the first. The style is set on its window before any screen is shown.
        testsupport::ScreenHarness h;
        h.window().setOverrideUserInterfaceStyle(style);
        auto first = std::make_shared<ui::ViewController>();
        first->setTitle("设置");
        auto nav = std::make_shared<ui::NavigationController>(first);
        h.setRoot(nav);
        auto second = std::make_shared<ui::ViewController>();
        second->setTitle("账号安全");
        // The system background follows the appearance, so the same line gives a fitting backdrop
        // in light and in dark.
        second->view()->setBackgroundColor(ui::Color::systemBackground());
        nav->pushViewController(second, false);
        h.layout();
        ui::Button* back = nav->navigationBar().backButton();
        ASSERT_NE(back, nullptr);
        // The back button takes its text from the first screen's title, so finding that text
        // proves that the button is drawn and not merely present.
        EXPECT_TRUE(h.shows("设置"));
        EXPECT_TRUE(h.snapshot(light ? "platform/navigation-light.png" : "platform/navigation-dark.png"));
    }
}

} // namespace
