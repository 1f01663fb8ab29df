/*
 * Builds the app's root tab bar from a table of tabs and styles it once the view has loaded.
 * viewDidLoad first runs the base class step, then installs the screens, then colours the bar.
 * Each table row carries a title, a symbol name and a factory, and a loop turns it into a
 * navigation stack with its own tab item.
 */
#include "MainTabBarController.h"

#include <functional>
#include <memory>

#include "Constants/AppColors.h"
#include "Views/Community/CommunityViewController.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Messages/MessagesViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "Views/Tools/ToolsViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

MainTabBarController::MainTabBarController() = default;

MainTabBarController::~MainTabBarController() = default;

void MainTabBarController::viewDidLoad()
{
    ui::TabBarController::viewDidLoad();
    setupViewControllers();
    setupTabBarAppearance();
}

void MainTabBarController::setupViewControllers()
{
    // A row holds a factory instead of a finished controller, so one loop can build screens of
    // different classes. Row order is tab order.
    struct Tab {
        const char* title;
        const char* symbol;
        std::function<std::shared_ptr<ui::ViewController>()> makeRoot;
    };
    const Tab tabs[] = {
        {"首页", "house.fill", [] { return std::make_shared<HomeViewController>(); }},
        {"社区", "person.3.fill", [] { return std::make_shared<CommunityViewController>(); }},
        {"工具", "wrench.and.screwdriver.fill", [] { return std::make_shared<ToolsViewController>(); }},
        {"消息", "bell.fill", [] { return std::make_shared<MessagesViewController>(); }},
        {"我的", "person.fill", [] { return std::make_shared<ProfileViewController>(); }},
    };

    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (const Tab& tab : tabs) {
        // makeRoot runs here, so the five root screens are created while this view loads, not when
        // a tab is first chosen.
        auto navigation = std::make_shared<ui::NavigationController>(tab.makeRoot());
        // Selected and unselected items show the same symbol; only the tint tells them apart.
        navigation->setTabBarItem(std::make_shared<ui::TabBarItem>(tab.title, ui::Image::systemName(tab.symbol),
                                                                   ui::Image::systemName(tab.symbol)));
        // The move leaves `navigation` empty, so its tab item has to be set before this point.
        stacks.push_back(std::move(navigation));
    }
    setViewControllers(std::move(stacks));
    // Index 0 is the first row, "首页"; the stacks are installed beforehand so that the index has a
    // tab to refer to.
    setSelectedIndex(0);
}

void MainTabBarController::setupTabBarAppearance()
{
    ui::TabBar& bar = tabBar();
    bar.setBackgroundColor(AppColors::darkSurface());
    bar.setTintColor(AppColors::cyberCyan());
    bar.setUnselectedItemTintColor(AppColors::textTertiary());
    bar.setTranslucent(false);
    bar.layer().setBorderWidth(1.0);
    bar.layer().setBorderColor(AppColors::border());
}
