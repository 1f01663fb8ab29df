/*
 * Opens the settings list from the Me tab and checks its rows, the screens they lead to, and what
 * signing out and account deletion do to stored data and to the window. SetUp answers the tab's
 * requests, and openFromTheMeTab waits for them before it taps the gear. Tests of the account
 * actions call signInWithCache first, then compare the shared cache and user defaults through
 * expectSignedIn or expectSignedOutKeepingPreferences. Ending the session replaces the window's
 * root controller, which showsSignIn recognises, so the fixture's own navigation stack is then no
 * longer on show.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "Constants/AppColors.h"
#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "Views/Settings/SettingsViewController.h"
#include "Views/Settings/ThemeLanguageViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// In row order, so the position is also the row's index: 0 to 4 open a screen, 5 and 6 are the
// account actions. The tests below rely on these positions.
const char* const rowTitles[] = {"账号安全", "隐私设置",     "关于我们", "主题语言",
                                 "意见反馈", "申请注销账号", "退出登录"};

// The settings list opened the way a user opens it: the gear on the Me tab's user card.
class SettingsListTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        backend().on("GET", "/user/profile", MockReply::envelope({{"id", 7}, {"nickname", "夜行者"}}));
        backend().on("GET", "/user/stats",
                     MockReply::envelope({{"post_count", 1},
                                          {"follower_count", 2},
                                          {"following_count", 3},
                                          {"total_points", 4},
                                          {"check_in_days", 0}}));
        backend().on("GET", "/vip/status", MockReply::envelope(json::object()));
        backend().on("GET", "/user/balance", MockReply::envelope(json::object()));
        // An error reply, so the tab is opened with a binding request that fails instead of one
        // that reports an unbound account.
        backend().on("GET", "/cs/steam/bind/info", MockReply::envelope(nullptr, 404, "未绑定"));
        backend().on("GET", "/feedback/types", MockReply::envelope(json::array()));
    }

    void openFromTheMeTab() {
        show(std::make_shared<ProfileViewController>());
        // At least four requests must have arrived, and settle lets the rest finish. Otherwise a
        // late load of this tab could be counted after a test has cleared the request log.
        waitFor([&] { return backend().requestCount() >= 4; }, "the Me tab's loads");
        settle();
        // The gear is found by the symbol it shows, not by a text.
        auto* gear = harness->find<ui::Button>(
            [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "gearshape.fill"; });
        ASSERT_TRUE(gear);
        harness->tap(gear);
        harness->advance(0.6);
        ASSERT_TRUE(dynamic_cast<SettingsViewController*>(navigation->topViewController()));
    }

    // Fills every place that signing out has to deal with: both tokens, the current user, a cached
    // text and two preferences. The preferences are dark and en, which are not the defaults, so a
    // reset to the defaults would be noticed.
    void signInWithCache() {
        CacheService& store = CacheService::shared();
        ASSERT_TRUE(store.setSession("access-token-1", std::string("refresh-token-1")));
        store.setCurrentUser(UserItem(7, std::string("夜行者"), std::nullopt));
        store.saveText(R"({"posts":[1,2]})", "home_posts");
        core::UserDefaults::standard().setString(ThemeLanguageViewController::themeKey, "dark");
        core::UserDefaults::standard().setString(ThemeLanguageViewController::languageKey, "en");
    }

    // The counterpart of signInWithCache for an unchanged session. The tokens are compared by
    // value, the user and the cached text only for being there.
    void expectSignedIn() {
        CacheService& store = CacheService::shared();
        EXPECT_EQ(store.token(), "access-token-1");
        EXPECT_EQ(store.refreshToken(), "refresh-token-1");
        EXPECT_TRUE(store.currentUser());
        EXPECT_TRUE(store.loadText("home_posts"));
    }

    // The session and cached content must be gone while theme and language keep the values
    // signInWithCache wrote. Requiring an empty folder also catches cached files other than
    // home_posts.
    void expectSignedOutKeepingPreferences() {
        CacheService& store = CacheService::shared();
        EXPECT_FALSE(store.token());
        EXPECT_FALSE(store.refreshToken());
        EXPECT_FALSE(store.currentUser());
        EXPECT_FALSE(store.loadText("home_posts"));
        EXPECT_TRUE(std::filesystem::is_directory(store.cacheDirectory())) << "the cache folder is made again";
        EXPECT_TRUE(std::filesystem::is_empty(store.cacheDirectory()));
        const core::UserDefaults& defaults = core::UserDefaults::standard();
        EXPECT_EQ(defaults.string(ThemeLanguageViewController::themeKey), "dark");
        EXPECT_EQ(defaults.string(ThemeLanguageViewController::languageKey), "en");
    }

    // The window's root is a new navigation stack starting at the sign-in screen.
    bool showsSignIn() {
        // Comparing with the fixture's navigation rules out the old stack. The conditions run left
        // to right, so a root of another type stops at the null check, and front is read only when
        // the stack holds exactly one controller.
        auto* root = dynamic_cast<ui::NavigationController*>(harness->window().rootViewController().get());
        return root && root != navigation.get() && root->viewControllers().size() == 1 &&
               dynamic_cast<LoginViewController*>(root->viewControllers().front().get());
    }

    // Looks the row up in section 0 and gives null when no table is on screen. The pointer does
    // not own the cell, so use it only while the table keeps that cell.
    ui::TableViewCell* row(int index) {
        auto* table = harness->find<ui::TableView>();
        if (!table) return nullptr;
        return table->cellForRowAt({0, index}).get();
    }
};

TEST_F(SettingsListTest, SevenRowsWithTheirIconsAndOnlyTheAccountActionsInRed) {
    openFromTheMeTab();
    EXPECT_EQ(navigation->topViewController()->title(), "设置");
    const char* const icons[] = {"lock.shield.fill",
                                 "eye.slash.fill",
                                 "info.circle.fill",
                                 "paintpalette.fill",
                                 "exclamationmark.bubble.fill",
                                 "trash.fill",
                                 "rectangle.portrait.and.arrow.right"};
    for (int index = 0; index < 7; ++index) {
        SCOPED_TRACE(rowTitles[index]);
        ui::TableViewCell* cell = row(index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height(), 64);
        // The icon is the image inside this cell that is 24 wide; the descendant test keeps the
        // icons of other rows out.
        auto* icon = harness->find<ui::ImageView>(
            [&](const ui::ImageView& v) { return v.isDescendant(cell) && v.frame().width() == 24; });
        ASSERT_TRUE(icon);
        EXPECT_EQ(ScreenHarness::symbolName(*icon), icons[index]);
        const bool accountAction = index >= 5;
        // Comparing two truth values checks both directions: rows 5 and 6 must have the danger
        // tint, and rows 0 to 4 must not.
        EXPECT_EQ(icon->tintColor() == AppColors::danger(), accountAction);
        auto* title = dynamic_cast<ui::Label*>(harness->findByText(rowTitles[index]));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->textColor(), AppColors::textPrimary()) << "the title stays white on every row";
    }
    EXPECT_TRUE(harness->snapshot("settings/list.png"));
}

TEST_F(SettingsListTest, EachOfTheFirstFiveRowsOpensItsScreen) {
    openFromTheMeTab();
    // The titles of the opened screens, which need not equal the row texts: the fourth row reads
    // 主题语言 but opens 外观与语言.
    const char* const titles[] = {"账号安全", "隐私设置", "关于我们", "外观与语言", "意见反馈"};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(rowTitles[index]);
        ASSERT_TRUE(harness->tap(rowTitles[index]));
        harness->advance(0.6);
        // Three controllers are the Me tab, the settings list and the screen just opened. A second
        // push from one tap would make four.
        ASSERT_EQ(navigation->viewControllers().size(), 3u);
        EXPECT_EQ(navigation->topViewController()->title(), titles[index]);
        // Popped without animation, so the list is back on top before the next row is tapped.
        navigation->popViewController(false);
        harness->advance(0.6);
        EXPECT_TRUE(dynamic_cast<SettingsViewController*>(navigation->topViewController()));
    }
}

TEST_F(SettingsListTest, CancellingEitherAlertChangesNothing) {
    signInWithCache();
    openFromTheMeTab();
    for (const char* rowTitle : {"申请注销账号", "退出登录"}) {
        SCOPED_TRACE(rowTitle);
        ASSERT_TRUE(harness->tap(rowTitle));
        harness->advance(0.6);
        ASSERT_TRUE(harness->alert());
        ASSERT_TRUE(harness->chooseAlertAction("取消"));
        // Two seconds is longer than the 1.6 within which a confirmed deletion reaches the sign-in
        // screen, so an action that ran late despite the cancel would show up here.
        harness->advance(2);
        expectSignedIn();
        EXPECT_TRUE(dynamic_cast<SettingsViewController*>(navigation->topViewController()));
        EXPECT_EQ(harness->window().rootViewController().get(), navigation.get());
    }
}

TEST_F(SettingsListTest, SigningOutClearsTheSessionAndShowsSignInAtOnceWithoutARequest) {
    signInWithCache();
    openFromTheMeTab();
    // Drops the requests made while the Me tab loaded, so the count at the end covers the sign-out
    // alone.
    backend().clearRequests();
    ASSERT_TRUE(harness->tap("退出登录"));
    harness->advance(0.6);
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "退出登录");
    EXPECT_EQ(alert->message(), "确定要退出当前账号吗？");
    EXPECT_TRUE(harness->snapshot("settings/logout-alert.png"));
    ASSERT_TRUE(harness->chooseAlertAction("退出"));
    // Checked without advancing the clock: the new root has to be in place as soon as the action
    // is chosen.
    EXPECT_TRUE(showsSignIn());
    expectSignedOutKeepingPreferences();
    // Gives a request started by the sign-out time to arrive before the count is taken.
    settle();
    EXPECT_EQ(backend().requestCount(), 0u) << "signing out asks nothing of the server";
}

TEST_F(SettingsListTest, DeletionWarnsThenSignsOutOnThisDeviceAndShowsSignInAfterItsToast) {
    signInWithCache();
    openFromTheMeTab();
    backend().clearRequests();
    ASSERT_TRUE(harness->tap("申请注销账号"));
    harness->advance(0.6);
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "申请注销账号");
    ASSERT_TRUE(alert->message());
    // Matches across the end of the list of losses, the blank line and the start of the warning,
    // so the line breaks of the message are checked as well.
    EXPECT_NE(alert->message()->find("• 积分、余额等资产\n\n此操作无法撤销"), std::string::npos);
    EXPECT_TRUE(harness->snapshot("settings/delete-alert.png"));
    ASSERT_TRUE(harness->chooseAlertAction("确认注销"));
    EXPECT_TRUE(toastShows("账号注销申请已提交"));
    // The session is already cleared while the toast still shows; only the change of screen waits.
    expectSignedOutKeepingPreferences();
    EXPECT_FALSE(showsSignIn()) << "the toast stays a moment first";
    // Brackets the delay: after 1.0 second the sign-in screen must still be absent, and after 0.6
    // more, 1.6 in all, it must be there.
    harness->advance(1.0);
    EXPECT_FALSE(showsSignIn());
    harness->advance(0.6);
    EXPECT_TRUE(showsSignIn());
    settle();
    EXPECT_EQ(backend().requestCount(), 0u) << "deleting asks nothing of the server";
}

} // namespace
