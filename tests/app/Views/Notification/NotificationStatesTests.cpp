/*
 * Puts the notification list and its settings screen into the conditions of an empty reply, no
 * connection, an expired session and very long texts, and compares each with a state snapshot.
 * Every test runs signed in; a condition is set up first, then the screen is opened in its tab.
 * Checks on texts, rows and toasts come before the snapshot, after waits that let loads and
 * repeated attempts finish. The offline list test goes on to reconnect and retry.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Navigation/Screens/Settings.h"
#include "Views/Common/LoadingView.h"
#include "Views/Notification/NotificationSettingsViewController.h"
#include "Views/Notification/NotificationsViewController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::snapshotState;

constexpr const char* stateListPath = "/notification/list";
constexpr const char* stateSettingsPath = "/notification/settings";

// Builds one entry of the list reply. is_read goes out as 1 or 0, not as a boolean, and the fixed
// created_at keeps the snapshots the same from run to run.
json stateNotification(int64_t id, const std::string& title, const std::string& content, bool read) {
    return {{"id", id},           {"type", "system"},        {"title", title},
            {"content", content}, {"is_read", read ? 1 : 0}, {"created_at", "2026-12-13 21:07:00"}};
}

// The notifications and their settings, opened from the Messages and Me tabs, in the states
// users meet.
class NotificationStatesTest : public testsupport::StateScreenTest {
protected:
    // The base set-up runs first, so signing in acts on a prepared fixture.
    void SetUp() override {
        StateScreenTest::SetUp();
        signIn(Account::signedIn);
    }
    // Stub the list or go offline before calling this. It settles the screen but does not wait for
    // a given number of rows, so tests that need them wait on rows().
    void openList() {
        showInTab(std::make_shared<NotificationsViewController>(), 3);
        settle();
    }
    // Returns -1 without a table, so that a missing table is not mistaken for an empty list, which
    // gives 0.
    int rows() const {
        auto* table = harness->find<ui::TableView>();
        return table ? table->numberOfRows(0) : -1;
    }
    // A toast has sprung in whole.
    void toastSettles() { harness->advance(0.3); }
};

TEST_F(NotificationStatesTest, NoNotificationsYet) {
    backend().on("GET", stateListPath, MockReply::envelope(json::array()));
    openList();
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->shows("暂无通知")) << "an empty list says so";
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_TRUE(snapshotState(*harness, "notification/list-empty", true));
}

TEST_F(NotificationStatesTest, TheListOfflineSaysWhyAndComesBackOnRetry) {
    goOffline();
    openList();
    EXPECT_TRUE(letRepeatsRunOutUntilShown("网络错误")) << "the failure page says so, with no toast again";
    EXPECT_TRUE(harness->waitUntil([&] { return harness->shows("重试"); })) << "and the list's place says so";
    EXPECT_FALSE(harness->shows("暂无通知"));
    EXPECT_FALSE(harness->find<LoadingView>());
    toastSettles();
    EXPECT_TRUE(snapshotState(*harness, "notification/list-offline", true));

    // Back online, the retry brings the list in the placeholder's place.
    NetworkService::setBaseURLOverride(backend().baseURL());
    // The list is stubbed before the tap, so the retry finds one entry and rows() goes to 1.
    backend().on("GET", stateListPath,
                 MockReply::envelope(json::array({stateNotification(1, "系统维护通知", "今晚零点维护", false)})));
    ASSERT_TRUE(harness->tap("重试"));
    waitFor([&] { return rows() == 1; }, "the list");
    EXPECT_TRUE(harness->shows("系统维护通知"));
    EXPECT_FALSE(harness->shows("重试"));
}

TEST_F(NotificationStatesTest, TheSessionExpired) {
    expireSession();
    backend().on("GET", stateListPath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
    openList();
    EXPECT_TRUE(letRepeatsRunOutUntilShown("登录已过期，请重新登录"));
    // The list's place says why it is empty, and no toast says it again.
    harness->advance(5);
    // The toast is looked for only after five more seconds, so one that came late would have had
    // time to appear.
    EXPECT_FALSE(toastShows("登录已过期，请重新登录"));
    EXPECT_TRUE(harness->shows("登录已过期，请重新登录"));
    EXPECT_FALSE(harness->shows("暂无通知"));
    expectSignInPage();
    EXPECT_TRUE(snapshotState(*harness, "notification/list-session-expired", true));
}

TEST_F(NotificationStatesTest, ALongTitleAndContent) {
    const std::string content = std::string("您在") + longName + "的订单已发货，运单号" + std::to_string(longFigure) +
                                "，请留意查收，如有疑问请联系客服。";
    // The second entry is short and read, which puts both read states and both text lengths into
    // one snapshot.
    backend().on("GET", stateListPath,
                 MockReply::envelope(json::array({stateNotification(1, longName, content, false),
                                                  stateNotification(2, "系统维护通知", "今晚零点维护", true)})));
    openList();
    waitFor([&] { return rows() == 2; }, "the notifications");
    EXPECT_TRUE(harness->findByText(longName));
    // The time shown is created_at cut to month, day, hour and minute: "2026-12-13 21:07:00" gives
    // "12-13 21:07".
    EXPECT_TRUE(harness->findByText("12-13 21:07")) << "the time keeps its line under long texts";
    EXPECT_TRUE(snapshotState(*harness, "notification/list-long-texts", true));
}

// With no connection the switches are replaced by a page with a retry. This differs from a load
// the back end answers with an error, where the switches still show.
TEST_F(NotificationStatesTest, SettingsOfflineIsTheFailurePageWithARetry) {
    goOffline();
    showInTab(Screens::makeNotificationSettings(), 4);
    ASSERT_TRUE(testsupport::waitThroughRetries(*harness, [&] { return !harness->find<LoadingView>(); }))
        << "the overlay ends";
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("系统公告")) << "no switch shows a state that was never read";
    // Lets any toast finish its movement, so the snapshot does not catch it halfway.
    toastSettles();
    EXPECT_TRUE(snapshotState(*harness, "notification/settings-offline", true));
}

} // namespace
