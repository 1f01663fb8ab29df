#include "Navigation/MainTabBarController.h"

#include <memory>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Tabs.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/images/Image.h"

MainTabBarController::MainTabBarController() = default;

MainTabBarController::~MainTabBarController() = default;

void MainTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    setupViewControllers();
    setupTabBarAppearance();
}

namespace {

struct MainTab {
    const char* title;
    const char* symbol;
    std::shared_ptr<ui::ViewController> (*makeRoot)();
};

const MainTab tabs[MainTabBarController::tabCount] = {
    {"首页", "house.fill", Screens::makeHome},
    {"社区", "person.3.fill", Screens::makeCommunity},
    {"工具", "wrench.and.screwdriver.fill", Screens::makeTools},
    {"消息", "bell.fill", Screens::makeMessages},
    {"我的", "person.fill", Screens::makeProfile},
};

} // namespace

std::shared_ptr<ui::TabBarItem> MainTabBarController::makeTabBarItem(std::size_t index) {
    const MainTab& tab = tabs[index % tabCount];
    // Selected and unselected items show the same symbol; only the tint tells them apart.
    return std::make_shared<ui::TabBarItem>(tab.title, ui::Image::systemName(tab.symbol),
                                            ui::Image::systemName(tab.symbol));
}

// The bar is dark; over a screen that is light in the light appearance it turns light with it
// (TabBar matches the screen above), and its items and edge take their light-appearance shades.
void MainTabBarController::styleTabBar(ui::TabBar& bar) {
    bar.setBarTintColor(AppColors::darkSurface());
    bar.setTintColor(ui::Color::dynamic(AppColors::primaryDark(), AppColors::cyberCyan()));
    bar.setUnselectedItemTintColor(ui::Color::dynamic(AppColors::textSecondaryLight(), AppColors::textTertiary()));
    bar.setTranslucent(false);
    bar.layer().setBorderWidth(1.0);
    bar.layer().setBorderColor(ui::Color::dynamic(AppColors::borderLight(), AppColors::border()));
}

void MainTabBarController::setupViewControllers() {
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (std::size_t index = 0; index < tabCount; ++index) {
        auto navigation = std::make_shared<ui::NavigationController>(tabs[index].makeRoot());
        navigation->setTabBarItem(makeTabBarItem(index));
        stacks.push_back(std::move(navigation));
    }
    setViewControllers(std::move(stacks));
    setSelectedIndex(0);
}

void MainTabBarController::setupTabBarAppearance() { styleTabBar(tabBar()); }
