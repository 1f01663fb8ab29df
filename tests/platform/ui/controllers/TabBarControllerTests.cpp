/*
 * Tests a tab bar controller whose tabs are navigation stacks: selection by tap and from code, the
 * stack kept by each tab, the look of the bar, the layout and replacing the tabs. Most tests begin
 * with showTabs(), which fills the shared tabs and roots and empties the callback log. Taps go
 * through the dispatcher or straight to userSelect(), while setSelectedIndex() stands for
 * selection by code. The bar's frames, badges and colours are mostly read after a layout pass,
 * because that brings them up to date.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewControllerTestSupport.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"

namespace {

using testsupport::ControllerTestFixture;
using Log = std::vector<std::string>;

class TabBarControllerTests : public ControllerTestFixture {
protected:
    // Three tabs, each a navigation stack with a recording root, as the window's root.
    void showTabs() {
        tabs = std::make_shared<ui::TabBarController>();
        const char* titles[] = {"首页", "社区", "我的"};
        std::vector<std::shared_ptr<ui::ViewController>> stacks;
        for (int i = 0; i < 3; ++i) {
            // Names the roots A, B and C, so entries in the log tell which tab they came from.
            roots.push_back(make(std::string(1, static_cast<char>('A' + i))));
            auto stack = std::make_shared<ui::NavigationController>(roots.back());
            auto image = ui::Image::systemName("house.fill");
            stack->setTabBarItem(std::make_shared<ui::TabBarItem>(titles[i], image, image));
            stacks.push_back(stack);
        }
        tabs->setViewControllers(stacks);
        window->setRootViewController(tabs);
        // Lays out now, so the bar's buttons have frames before a test reads or taps them.
        window->layoutIfNeeded();
        take();
    }
    // The cast is unchecked. It holds because showTabs() puts a navigation controller in each tab;
    // after other controllers are set, as in ReplacingTheTabs, it may not be used on them.
    ui::NavigationController& stack(std::size_t i) {
        return static_cast<ui::NavigationController&>(*tabs->viewControllers()[i]);
    }

    std::shared_ptr<ui::TabBarController> tabs;
    std::vector<std::shared_ptr<testsupport::RecordingController>> roots;
};

TEST_F(TabBarControllerTests, StartsOnTheFirstTabAndLoadsOnlyIt) {
    showTabs();
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(roots[0]->isAppeared());
    EXPECT_FALSE(roots[1]->isViewLoaded()) << "a tab's screen loads when the tab is first shown";
    ASSERT_EQ(tabs->tabBar().items().size(), 3u);
    EXPECT_EQ(tabs->tabBar().items()[1]->title(), "社区");
    // The buttons share the width evenly: a window 390 wide gives three of 130.
    EXPECT_EQ(tabs->tabBar().buttonAt(0).frame().size.width, window->bounds().size.width / 3);
}

TEST_F(TabBarControllerTests, TappingATabSelectsItThroughTheDelegate) {
    struct Gate : ui::TabBarControllerDelegate {
        bool shouldSelect(ui::TabBarController&, ui::ViewController&) override {
            ++asked;
            return allow;
        }
        void didSelect(ui::TabBarController& tabs, ui::ViewController&) override {
            // Reads the index from the controller at the time of the call, which shows that the
            // selection has already changed when the delegate hears of it.
            selected.push_back(tabs.selectedIndex());
        }
        bool allow = true;
        int asked = 0;
        std::vector<std::size_t> selected;
    };
    showTabs();
    auto gate = std::make_shared<Gate>();
    tabs->setDelegate(gate);

    gate->allow = false;
    // The tap itself is delivered, so what keeps the selection at 0 is the delegate's answer and
    // not a missed button.
    ASSERT_TRUE(dispatcher->tap(tabs->tabBar().buttonAt(2)));
    EXPECT_EQ(tabs->selectedIndex(), 0u) << "refused by the delegate";
    EXPECT_TRUE(gate->selected.empty());

    gate->allow = true;
    dispatcher->tap(tabs->tabBar().buttonAt(2));
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(gate->selected, (std::vector<std::size_t>{2}));
    // C loads now because it is shown for the first time. After that the two will callbacks come
    // before the two did callbacks, the leaving screen first in each pair.
    EXPECT_EQ(take(), (Log{"C.viewDidLoad", "A.viewWillDisappear", "C.viewWillAppear", "A.viewDidDisappear",
                           "C.viewDidAppear"}));

    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    // The two are the refused tap and the accepted one.
    EXPECT_EQ(gate->asked, 2) << "selection from code asks nobody";
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 1u) << "out of range is ignored";
    tabs->setSelectedViewController(tabs->viewControllers()[0].get());
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(TabBarControllerTests, EachTabKeepsItsOwnStack) {
    showTabs();
    auto detail = make("D");
    stack(0).pushViewController(detail, false);
    tabs->userSelect(1);
    stack(1).pushViewController(make("E"), false);
    tabs->userSelect(0);
    // Going to the second tab and back leaves D on top, and the push made there did not touch this
    // stack.
    EXPECT_EQ(stack(0).topViewController(), detail.get());
    EXPECT_EQ(stack(1).viewControllers().size(), 2u);
    EXPECT_TRUE(detail->isAppeared());
    // Tapping the shown tab again takes its stack back to its root.
    tabs->userSelect(0);
    // Gives the return to the root time to finish before the stack is counted.
    advance(1);
    EXPECT_EQ(stack(0).viewControllers().size(), 1u);
    EXPECT_TRUE(roots[0]->isAppeared());
}

TEST_F(TabBarControllerTests, ItemColoursImagesAndBadges) {
    showTabs();
    ui::TabBar& bar = tabs->tabBar();
    bar.setTintColor(ui::Color::fromHex(0x00F0FF));
    bar.setUnselectedItemTintColor(ui::Color::fromHex(0x808080));
    bar.setBackgroundColor(ui::Color::fromHex(0x1A1A2E));
    EXPECT_EQ(bar.itemColorAt(0), ui::Color::fromHex(0x00F0FF));
    EXPECT_EQ(bar.itemColorAt(1), ui::Color::fromHex(0x808080));

    struct Case {
        std::optional<std::string> value;
        bool shown;
    };
    // An empty string still shows a badge, without text; nullopt is what removes it.
    const Case cases[] = {{"3", true}, {"99+", true}, {"", true}, {std::nullopt, false}};
    for (const Case& c : cases) {
        tabs->viewControllers()[2]->tabBarItem().setBadgeValue(c.value);
        // The label is made or removed by layout, so it is looked up afresh after this pass.
        window->layoutIfNeeded();
        ui::Label* badge = bar.badgeLabelAt(2);
        EXPECT_EQ(badge != nullptr, c.shown) << c.value.value_or("(none)");
        if (badge) {
            EXPECT_EQ(badge->text(), *c.value);
            // A short text such as 3 must not make the badge narrower than it is high.
            EXPECT_GE(badge->frame().size.width, badge->frame().size.height);
        }
    }
    // The tints follow the selection: tab 1 takes the selected colour and tab 0 falls back to the
    // other.
    tabs->userSelect(1);
    EXPECT_EQ(bar.itemColorAt(1), ui::Color::fromHex(0x00F0FF));
    EXPECT_EQ(bar.itemColorAt(0), ui::Color::fromHex(0x808080));
}

TEST_F(TabBarControllerTests, TheBarReadsLikeTheScreenAboveItInEachAppearance) {
    showTabs();
    ui::TabBar& bar = tabs->tabBar();
    const ui::Color own = ui::Color::fromHex(0x151B28);
    bar.setBarTintColor(own);
    const ui::Color white = ui::Color::systemBackground().resolved(ui::UserInterfaceStyle::Light);
    struct Case {
        const char* name;
        std::optional<ui::Color> body;
        ui::Color light, dark;
        // The style the bar's content is drawn for; Unspecified leaves it to follow the
        // surrounding appearance.
        ui::UserInterfaceStyle reads;
    };
    // The bar's own colour is dark. Over a dark body the bar keeps it, over a light one it takes
    // the body's colour, decided separately for light and dark appearance. So systemBackground
    // gives white in light and the own colour in dark, while 0xF5F7FA is used in both. A missing
    // or half transparent colour does not count, and the bar keeps its own.
    const Case cases[] = {
        {"a body that follows the appearance", ui::Color::systemBackground(), white, own,
         ui::UserInterfaceStyle::Unspecified},
        {"a body dark in both", ui::Color::fromHex(0x0A0E17), own, own, ui::UserInterfaceStyle::Dark},
        {"a body light in both", ui::Color::fromHex(0xF5F7FA), ui::Color::fromHex(0xF5F7FA),
         ui::Color::fromHex(0xF5F7FA), ui::UserInterfaceStyle::Light},
        {"a body without a colour of its own", std::nullopt, own, own, ui::UserInterfaceStyle::Dark},
        {"a body seen through", ui::Color(1, 1, 1, 0.5), own, own, ui::UserInterfaceStyle::Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pushed screen sets its colour as its view loads, after it is on the stack.
        auto screen = make("P");
        stack(0).pushViewController(screen, false);
        screen->view()->setBackgroundColor(c.body);
        window->layoutIfNeeded();
        // Guards the dereferences that follow.
        ASSERT_TRUE(bar.backgroundColor());
        EXPECT_EQ(bar.backgroundColor()->resolved(ui::UserInterfaceStyle::Light), c.light);
        EXPECT_EQ(bar.backgroundColor()->resolved(ui::UserInterfaceStyle::Dark), c.dark);
        EXPECT_EQ(bar.overrideUserInterfaceStyle(), c.reads);
        // Takes the screen off again, so the next case does not pile up on this one.
        stack(0).popViewController(false);
        window->layoutIfNeeded();
    }

    // Another tab's screen, and the first one's again, as the user switches.
    roots[0]->view()->setBackgroundColor(ui::Color::systemBackground());
    // This tab has not been shown yet, so its view is loaded before it gets a colour.
    roots[1]->loadViewIfNeeded();
    roots[1]->view()->setBackgroundColor(ui::Color::fromHex(0x0A0E17));
    tabs->userSelect(1);
    // No layout pass is asked for here: switching tabs has to bring the bar's colour up to date by
    // itself.
    EXPECT_EQ(bar.backgroundColor()->resolved(ui::UserInterfaceStyle::Light), own);
    tabs->userSelect(0);
    EXPECT_EQ(bar.backgroundColor()->resolved(ui::UserInterfaceStyle::Light), white);
    EXPECT_EQ(bar.backgroundColor()->resolved(ui::UserInterfaceStyle::Dark), own);
}

TEST_F(TabBarControllerTests, SelectedImageShowsOnlyWhileSelected) {
    auto plain = ui::Image::fromColor(ui::Color::white(), {10, 10});
    auto selected = ui::Image::fromColor(ui::Color::black(), {10, 10});
    ui::TabBarItem item("消息", plain, selected);
    EXPECT_EQ(item.selectedImage(), selected);
    item.setSelectedImage(nullptr);
    // Clearing the selected image does not leave the item without one; the getter answers with the
    // plain image.
    EXPECT_EQ(item.selectedImage(), plain) << "falls back to the image";
    // A number as third argument sets the tag, where an image would set the selected image.
    ui::TabBarItem tagged("工具", plain, 4);
    EXPECT_EQ(tagged.tag(), 4);
}

TEST_F(TabBarControllerTests, ContentStopsAboveTheBar) {
    showTabs();
    const ui::Rect bar = tabs->tabBar().frame();
    EXPECT_EQ(bar.maxY(), window->bounds().maxY());
    // The bar is taller than its content by the bottom safe area, so it reaches the window's edge
    // while the buttons' part stays clear of it.
    EXPECT_EQ(bar.size.height, ui::TabBar::contentHeight + window->screenSafeAreaInsets().bottom);
    EXPECT_EQ(stack(0).view()->frame().maxY(), bar.minY());
}

TEST_F(TabBarControllerTests, ReplacingTheTabs) {
    showTabs();
    tabs->userSelect(1);
    take();
    auto fresh = make("F");
    // The selected stack moves from index 1 to 0. The selection follows the controller and not the
    // number, so B stays on screen.
    tabs->setViewControllers({tabs->viewControllers()[1], fresh});
    EXPECT_EQ(tabs->selectedIndex(), 0u) << "the selected tab stays selected where it moved";
    EXPECT_TRUE(roots[1]->isAppeared());
    EXPECT_EQ(roots[0]->tabBarController(), nullptr) << "dropped tabs leave";
    // Now the selected tab itself is dropped, so the selection passes to the one that remains and
    // B disappears.
    tabs->setViewControllers({fresh});
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(fresh->isAppeared());
    EXPECT_EQ(roots[1]->appearanceState(), ui::ViewController::AppearanceState::Disappeared);
    tabs->setViewControllers({});
    // With no tabs left the index is the special value noSelection and not 0, so callers have to
    // check it before using it as an index.
    EXPECT_EQ(tabs->selectedIndex(), ui::TabBarController::noSelection);
    EXPECT_EQ(tabs->selectedViewController(), nullptr);
}

} // namespace
