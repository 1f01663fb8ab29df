#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace ui {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked before a tap on a tab selects it; false keeps the current tab.
    virtual bool shouldSelect(TabBarController& tabBarController, ViewController& controller);
    virtual void didSelect(TabBarController& tabBarController, ViewController& controller);
};

// Tabs of controllers (usually each a navigation controller, so each tab keeps its own stack)
// with a tab bar at the bottom; the selected tab's view fills the rest. The tab bar hides while
// the selected tab's navigation stack shows a controller pushed with hidesBottomBarWhenPushed.
class TabBarController : public ViewController {
public:
    static constexpr std::size_t noSelection = static_cast<std::size_t>(-1);

    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    // Selects the first tab (or keeps the selected one when it stays among them).
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    // noSelection while there are no tabs.
    std::size_t selectedIndex() const { return selected_; }
    // Selection from code: no delegate question, no didSelect. An index out of range is ignored.
    void setSelectedIndex(std::size_t index);
    ViewController* selectedViewController() const;
    void setSelectedViewController(const ViewController* controller);

    // A tap on tab `index` as the user makes it: asks shouldSelect, selects, tells didSelect
    // (also when the tab was already selected, which pops its navigation stack to the root).
    void userSelect(std::size_t index);

    TabBar& tabBar();
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // Shows or hides the tab bar (navigation controllers call it as they push and pop).
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const { return tabBarHidden_; }
    // Draws the tab bar to match the screen shown above it (the top of the selected tab's
    // navigation stack); navigation controllers call it as their top screen changes.
    void matchTabBarToShownScreen();
    // The area a tab's view fills: all of the view above a visible tab bar.
    Rect contentFrame() const;

    void loadView() override;
    void viewDidLayoutSubviews() override;
    StatusBarStyle preferredStatusBarStyle() const override;

protected:
    std::vector<ViewController*> appearanceChildren() const override;

private:
    void select(std::size_t index);
    void refreshItems();
    void layoutTabs();

    std::vector<std::shared_ptr<ViewController>> tabs_;
    std::size_t selected_ = noSelection;
    std::shared_ptr<TabBar> tabBar_;
    bool tabBarHidden_ = false;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

} // namespace ui
