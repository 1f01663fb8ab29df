#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Models/UserModels.h"
#include "Navigation/MainTabBarController.h"
#include "Services/CacheService.h"
#include "platform/core/Date.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/View.h"
#include "support/FeedSamples.h"
#include "support/PostScreenTest.h"

namespace testsupport {

// The feed screens as the tabs show them: the screen at the root of a navigation stack inside a
// tab bar, on the manual clock, beside a loopback back end.
class FeedScreenTest : public posttest::PostScreenTest {
protected:
    void TearDown() override {
        tabs.reset();
        CacheService::shared().clearUser();
        PostScreenTest::TearDown();
    }

    // Makes `screen` the root of a navigation stack in tab `tab` of a bar like the main screen's
    // (its five items and look; the other tabs hold empty screens) and lets it appear.
    void showInTab(std::shared_ptr<ui::ViewController> screen, std::size_t tab = 0) {
        navigation = std::make_shared<ui::NavigationController>(std::move(screen));
        std::vector<std::shared_ptr<ui::ViewController>> stacks;
        for (std::size_t index = 0; index < MainTabBarController::tabCount; ++index) {
            auto stack = index == tab
                             ? navigation
                             : std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
            stack->setTabBarItem(MainTabBarController::makeTabBarItem(index));
            stacks.push_back(std::move(stack));
        }
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers(std::move(stacks));
        tabs->setSelectedIndex(tab);
        MainTabBarController::styleTabBar(tabs->tabBar());
        harness->setRoot(tabs);
        harness->advance(0.1);
    }
    bool tabBarShows() { return ScreenHarness::isVisible(tabs->tabBar()); }

    // The account the session store holds: none, signed in, or signed in and verified.
    enum class Account { guest, signedIn, verified };
    void signIn(Account account) {
        CacheService& session = CacheService::shared();
        session.clearUser();
        if (account == Account::guest) return;
        session.setToken("token");
        UserItem user;
        user.id = 10001;
        if (account == Account::verified) user.verifiedAt = core::Date::now();
        session.setCurrentUser(user);
    }

    // Scrolls `scrollView` to the very end of its content, as a finger would reach it.
    void scrollToEnd(ui::ScrollView& scrollView) {
        harness->layout();
        const double end = scrollView.contentSize().height - scrollView.frame().height();
        harness->scrollTo(scrollView, {0, std::max(end, 0.0)});
    }

    // The texts shown inside row `row` of `table` (scrolled into sight first).
    std::vector<std::string> rowTexts(ui::TableView& table, int row) {
        table.scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = table.cellForRowAt({0, row});
        return cell ? textsIn(*cell) : std::vector<std::string>{};
    }

    // Shows a table cell `width` wide at the height its constraints give it, as a list would; a cell
    // shown before is fitted again where it is.
    void showCell(const std::shared_ptr<ui::TableViewCell>& cell, double width = 390) {
        if (!cell->superview()) {
            auto host = std::make_shared<ui::View>();
            host->addSubview(cell);
            harness->show(host);
        }
        const double height = cell->contentView().systemLayoutSizeFitting({width, 0}, 1000, 50).height;
        cell->setFrame({{0, 0}, {width, height}});
        harness->layout();
    }
    // Every text shown inside `view`, in tree order; a control that shows a text (a button and
    // its title label) counts once.
    static std::vector<std::string> textsIn(const ui::View& view) {
        std::vector<std::string> texts;
        if (auto text = ScreenHarness::text(view)) {
            if (ScreenHarness::isVisible(view)) texts.push_back(*text);
            return texts;
        }
        for (const auto& child : view.subviews())
            for (std::string& text : textsIn(*child)) texts.push_back(std::move(text));
        return texts;
    }

    // The visible button nearest the top of the window showing the system symbol `symbol` (the
    // first row's, in a list).
    ui::Button* buttonWithSymbol(const std::string& symbol) const {
        ui::Button* topmost = nullptr;
        for (ui::View* view : harness->findAll([&](const ui::View& v) {
                 return dynamic_cast<const ui::Button*>(&v) && ScreenHarness::symbolName(v) == symbol;
             }))
            if (!topmost ||
                ScreenHarness::frameInWindow(*view).origin.y < ScreenHarness::frameInWindow(*topmost).origin.y)
                topmost = static_cast<ui::Button*>(view);
        return topmost;
    }

    std::shared_ptr<ui::TabBarController> tabs;
};

} // namespace testsupport
