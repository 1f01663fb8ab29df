#include "Navigation/MainTabBarController.h"

#include <memory>

#include "Constants/AppColors.h"
#include "Navigation/Screens.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/images/Image.h"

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
    struct Tab {
        const char* title;
        const char* symbol;
        std::shared_ptr<ui::ViewController> (*makeRoot)();
    };
    const Tab tabs[] = {
        {"首页", "house.fill", Screens::makeHome},
        {"社区", "person.3.fill", Screens::makeCommunity},
        {"工具", "wrench.and.screwdriver.fill", Screens::makeTools},
        {"消息", "bell.fill", Screens::makeMessages},
        {"我的", "person.fill", Screens::makeProfile},
    };

    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (const Tab& tab : tabs) {
        auto navigation = std::make_shared<ui::NavigationController>(tab.makeRoot());
        // Selected and unselected items show the same symbol; only the tint tells them apart.
        navigation->setTabBarItem(std::make_shared<ui::TabBarItem>(tab.title, ui::Image::systemName(tab.symbol),
                                                                   ui::Image::systemName(tab.symbol)));
        stacks.push_back(std::move(navigation));
    }
    setViewControllers(std::move(stacks));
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
