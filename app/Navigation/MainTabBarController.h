#pragma once

#include <cstddef>
#include <memory>

#include "platform/ui/controllers/TabBarController.h"

namespace ui {
class TabBar;
class TabBarItem;
} // namespace ui

// The main screen: five tabs (Home, Community, Tools, Messages, Me), each its own navigation
// stack. A new main screen always starts on the Home tab.
class MainTabBarController : public ui::TabBarController {
public:
    static constexpr std::size_t tabCount = 5;

    MainTabBarController();
    ~MainTabBarController() override;

    void viewDidLoad() override;

    // The item of tab `index` and the bar's look, as the main screen sets them (for a screen
    // shown on its own in a bar like the main screen's).
    static std::shared_ptr<ui::TabBarItem> makeTabBarItem(std::size_t index);
    static void styleTabBar(ui::TabBar& bar);

private:
    void setupViewControllers();
    void setupTabBarAppearance();
};
