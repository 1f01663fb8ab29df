/*
 * Checks the app's main tab bar on a test window: which screens its tabs hold, how the bar is
 * coloured, and where it lies. Each test makes a fresh controller, sets it as the window's root
 * and drains the harness before looking at anything. The tabs are reached by index, and each is
 * expected to be a navigation controller with a stack of its own. The last test measures frames in
 * window coordinates, so that the bar and the screens can be compared directly.
 */
#include <gtest/gtest.h>

#include "Constants/AppColors.h"
#include "Navigation/MainTabBarController.h"
#include "Views/Community/CommunityViewController.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Messages/MessagesViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "Views/Tools/ToolsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/views/Window.h"
#include "support/AppScreenTest.h"

namespace {

using testsupport::AppScreenTest;

// Tells whether a tab is a navigation stack holding exactly one screen of the given class. Any
// other controller gives a null cast and so false, and the size is tested before front(), which
// must not be called on an empty stack. Its instances convert to plain function pointers, which
// lets the case table name a screen class per row.
template <class Screen>
bool isRoot(const ui::ViewController& tab) {
    auto* navigation = dynamic_cast<const ui::NavigationController*>(&tab);
    return navigation && navigation->viewControllers().size() == 1 &&
           dynamic_cast<Screen*>(navigation->viewControllers().front().get());
}

} // namespace

TEST_F(AppScreenTest, FiveTabsEachWithItsOwnStack) {
    auto tabs = std::make_shared<MainTabBarController>();
    window().setRootViewController(tabs);
    harness->drain();

    struct Case {
        const char* title;
        const char* symbol;
        bool (*hasRoot)(const ui::ViewController&);
    };
    // The rows stand in tab order, since the loop pairs row i with tab i.
    const Case cases[] = {
        {"首页", "house.fill", isRoot<HomeViewController>},
        {"社区", "person.3.fill", isRoot<CommunityViewController>},
        {"工具", "wrench.and.screwdriver.fill", isRoot<ToolsViewController>},
        {"消息", "bell.fill", isRoot<MessagesViewController>},
        {"我的", "person.fill", isRoot<ProfileViewController>},
    };
    // Stops here if the counts differ, because the loop indexes the tabs by the number of rows.
    ASSERT_EQ(tabs->viewControllers().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        ui::ViewController& tab = *tabs->viewControllers()[i];
        EXPECT_TRUE(cases[i].hasRoot(tab));
        ui::TabBarItem& item = tab.tabBarItem();
        EXPECT_EQ(item.title(), cases[i].title);
        // Also stops the test when there is no image, as the next line dereferences it.
        ASSERT_TRUE(item.image());
        EXPECT_EQ(item.image()->symbolName(), cases[i].symbol);
        EXPECT_EQ(item.selectedImage()->symbolName(), cases[i].symbol) << "only the tint tells them apart";
    }
    // The first tab is selected from the start; the colour checks on items 0 and 1 below rely on
    // that.
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(harness->findByText("首页"));

    // Under Home, dark in both appearances, the bar stays dark and its items read as on dark; over
    // a screen that turns light it takes the light shades.
    ui::TabBar& bar = tabs->tabBar();
    const auto dark = ui::UserInterfaceStyle::Dark, light = ui::UserInterfaceStyle::Light;
    ASSERT_TRUE(bar.backgroundColor());
    // The background gives the dark shade even when resolved for light, whereas the tints below
    // differ by appearance.
    EXPECT_EQ(bar.backgroundColor()->resolved(light), AppColors::darkSurface());
    EXPECT_EQ(bar.backgroundColor()->resolved(dark), AppColors::darkSurface());
    EXPECT_EQ(bar.overrideUserInterfaceStyle(), dark);
    EXPECT_EQ(bar.tintColor().resolved(dark), AppColors::cyberCyan());
    EXPECT_EQ(bar.tintColor().resolved(light), AppColors::primaryDark());
    EXPECT_EQ(bar.unselectedItemTintColor()->resolved(dark), AppColors::textTertiary());
    EXPECT_EQ(bar.unselectedItemTintColor()->resolved(light), AppColors::textSecondaryLight());
    EXPECT_FALSE(bar.isTranslucent());
    EXPECT_DOUBLE_EQ(bar.layer().borderWidth(), 1.0);
    EXPECT_EQ(bar.layer().borderColor().resolved(dark), AppColors::border());
    EXPECT_EQ(bar.layer().borderColor().resolved(light), AppColors::borderLight());
    // Item 0 is selected and takes the tint colour, item 1 takes the unselected one.
    EXPECT_EQ(bar.itemColorAt(0).resolved(dark), AppColors::cyberCyan());
    EXPECT_EQ(bar.itemColorAt(1).resolved(dark), AppColors::textTertiary());
}

// Pushes a screen on the first tab, leaves, and returns. The tab must still show the pushed screen
// on top, with the root beneath it, so 2 in all.
TEST_F(AppScreenTest, TabsKeepTheirStacksWhenSwitching) {
    auto tabs = std::make_shared<MainTabBarController>();
    window().setRootViewController(tabs);
    harness->drain();

    auto* home = dynamic_cast<ui::NavigationController*>(tabs->viewControllers()[0].get());
    ASSERT_TRUE(home);
    auto pushed = std::make_shared<ui::ViewController>();
    home->pushViewController(pushed, false);

    // Goes over with userSelect and comes back with setSelectedIndex, so both ways of switching
    // have to keep the stack.
    tabs->userSelect(1);
    harness->drain();
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_TRUE(harness->findByText("社区"));

    tabs->setSelectedIndex(0);
    harness->drain();
    EXPECT_EQ(home->topViewController(), pushed.get());
    EXPECT_EQ(home->viewControllers().size(), 2u);
}

// Every tab's screen lies above the tab bar, as on the device: the test window has the screen
// insets of the window the app makes, the bar takes the home indicator's strip, and a view kept to
// a tab screen's safe area ends where the bar begins.
TEST_F(AppScreenTest, TabScreensLayOutAboveTheTabBarWithTheAppWindowsInsets) {
    const auto appWindow = std::make_shared<ui::Window>(window().bounds()); // as the scene makes it
    EXPECT_TRUE(window().screenSafeAreaInsets() == appWindow->screenSafeAreaInsets());
    const double homeIndicator = appWindow->screenSafeAreaInsets().bottom;
    // With an inset of 0 the height check below could not tell whether the bar takes the strip in.
    EXPECT_GT(homeIndicator, 0);

    auto tabs = std::make_shared<MainTabBarController>();
    window().setRootViewController(tabs);
    harness->drain();
    // Taken once, before the loop; each tab's screen is measured against this same frame.
    const ui::Rect bar = testsupport::ScreenHarness::frameInWindow(tabs->tabBar());
    EXPECT_NEAR(bar.maxY(), window().bounds().maxY(), 0.5);
    EXPECT_NEAR(bar.height(), ui::TabBar::contentHeight + homeIndicator, 0.5);

    for (std::size_t i = 0; i < tabs->viewControllers().size(); ++i) {
        // A tab is selected and drained before its screen is measured, so the frames belong to the
        // tab on show.
        tabs->setSelectedIndex(i);
        harness->drain();
        auto* navigation = dynamic_cast<ui::NavigationController*>(tabs->viewControllers()[i].get());
        ASSERT_TRUE(navigation && navigation->topViewController());
        SCOPED_TRACE(navigation->tabBarItem().title());
        ui::View& screen = *navigation->topViewController()->view();
        // The probe stands in for content kept to the safe area: 10 high, as wide as the screen,
        // its bottom tied to the safe area's bottom.
        auto probe = std::make_shared<ui::View>();
        // Leaves the probe's place to the constraints alone.
        probe->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The probe joins the screen first, so that the constraints tie together views of one
        // tree.
        screen.addSubview(probe);
        ui::LayoutConstraint::activate({
            probe->leadingAnchor().constraintEqualTo(screen.leadingAnchor()),
            probe->trailingAnchor().constraintEqualTo(screen.trailingAnchor()),
            probe->bottomAnchor().constraintEqualTo(screen.safeAreaLayoutGuide().bottomAnchor()),
            probe->heightAnchor().constraintEqualToConstant(10),
        });
        harness->layout();
        // The bottom must meet the bar's top within half a point in either direction: a gap is as
        // wrong as an overlap.
        EXPECT_NEAR(testsupport::ScreenHarness::frameInWindow(*probe).maxY(), bar.minY(), 0.5);
        // One-sided, unlike the probe's check: the screen may end higher up but must not reach
        // under the bar.
        EXPECT_LE(testsupport::ScreenHarness::frameInWindow(screen).maxY(), bar.minY() + 0.5);
        probe->removeFromSuperview();
    }
}
