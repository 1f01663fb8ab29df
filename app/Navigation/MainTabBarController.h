#pragma once

#include "platform/ui/controllers/TabBarController.h"

// The main screen: five tabs (Home, Community, Tools, Messages, Me), each its own navigation
// stack. A new main screen always starts on the Home tab.
class MainTabBarController : public ui::TabBarController {
public:
    MainTabBarController();
    ~MainTabBarController() override;

    void viewDidLoad() override;

private:
    void setupViewControllers();
    void setupTabBarAppearance();
};
