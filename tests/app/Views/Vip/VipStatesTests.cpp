/*
 * Brings the membership screens into their awkward states and takes a snapshot of each: no
 * connection, empty lists, very long names, ten-digit amounts and refused purchases. A test sets
 * the mock replies or points the network layer at an address where nothing answers, then pushes a
 * screen and waits for the state to appear. Tests that visit several states return to the root
 * between them, so each state is built by a new controller on the same stack. Besides the picture,
 * they check that a page with nothing to sell offers no purchase.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Navigation/Screens/Me.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Vip/MyVipStatusViewController.h"
#include "Views/Vip/VipPackagesViewController.h"
#include "Views/Vip/VipRenewViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// No server listens there: every request fails to connect.
constexpr const char* stateAbsentServer = "http://127.0.0.1:1/api/v1";
// Forty characters, as a long package or plan name reads.
constexpr const char* stateLongName = "至尊黑钻年度会员尊享礼包（含全部游戏特权、专属客服与线下赛事门票优先购买资格）";

// The package with id 1 is marked as popular and the others are not, so a list of two shows the
// screen both values.
json statePackage(int64_t id, const char* name, double price, int days) {
    return {{"id", id},
            {"name", name},
            {"level", 3},
            {"price", price},
            {"duration_days", days},
            {"points_bonus", 0},
            {"is_popular", id == 1},
            {"description", "专属权益与每日礼包"}};
}
json statePlan(int64_t id, const char* name, const char* duration, double price) {
    return {{"id", id}, {"name", name}, {"duration", duration}, {"price", price}};
}

// The membership screens in the states users meet: offline, with nothing on offer, long names and
// ten-digit figures, and a purchase from the balance that the back end refuses.
class VipStatesTest : public posttest::PostScreenTest {
protected:
    // The first push creates the stack with a plain root; later ones reuse it. This is what lets a
    // test go back and push a second screen.
    void push(std::shared_ptr<ui::ViewController> screen) {
        if (!navigation) show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.1);
    }
    // Popping to the root takes the finished screen off the stack, and the half second lets that
    // complete before the next one is pushed.
    void goBack() {
        navigation->popToRootViewController(false);
        harness->advance(0.5);
    }
    void goOffline() { NetworkService::setBaseURLOverride(stateAbsentServer); }
    // The flag picks the view to look for: true for the error page, false for the empty one. Views
    // that exist but are hidden do not count, since a screen may keep one of them in its tree
    // without showing it.
    bool visible(bool error) const {
        if (error) return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    ui::TableView* list() const { return harness->find<ui::TableView>(); }
};

TEST_F(VipStatesTest, CentreWithTenDigitFigures) {
    // The day counts and points, at 1234567890, still fit a signed 32-bit integer, whereas the
    // balance of 9876543210.5 does not.
    backend().on("GET", "/vip/status",
                 MockReply::envelope({{"is_vip", 1},
                                      {"level", 3},
                                      {"total_days", 1234567890},
                                      {"remaining_days", 1234567890},
                                      {"end_date", "2099-12-31"}}));
    backend().on(
        "GET", "/user/balance",
        MockReply::envelope(
            {{"balance", 9876543210.5}, {"points", 1234567890}, {"total_recharge", 1.0}, {"total_spent", 0.0}}));
    backend().on("GET", "/trade/coupons", MockReply::envelope(json::array()));
    push(Screens::makeVipCenter());
    // The centre is filled from several requests, so the picture waits until both the coupons and
    // the balance have been asked for.
    waitForRequests("GET", "/trade/coupons", 1);
    waitForRequests("GET", "/user/balance", 1);
    EXPECT_TRUE(snapshotState(*harness, "vip/centre-long", true));
}

TEST_F(VipStatesTest, CentreOffline) {
    goOffline();
    push(Screens::makeVipCenter());
    // Offline requests are tried again before the screen gives up, so the wait has to last through
    // those attempts until the retry button appears.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return harness->shows("重试"); }))
        << "the failure with a retry in the list's place";
    // A zero balance or an ordinary user's label would pass off missing data as a real answer, so
    // neither may show when nothing could be read.
    EXPECT_FALSE(harness->findByText("¥0.00")) << "figures unknown, not 0";
    EXPECT_FALSE(harness->findByText("普通用户"));
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "vip/centre-offline", true));
}

TEST_F(VipStatesTest, PackagesEmptyOrOffline) {
    backend().on("GET", "/vip/packages", MockReply::envelope(json::array()));
    push(std::make_shared<VipPackagesViewController>());
    waitForRequests("GET", "/vip/packages", 1);
    // An empty list is a valid answer, so it must lead to the empty page and not to the error
    // page.
    EXPECT_TRUE(visible(false)) << "an empty list says so";
    EXPECT_FALSE(harness->findByText("立即开通")) << "no package, nothing to buy";
    EXPECT_TRUE(snapshotState(*harness, "vip/packages-empty", true));
    goBack();

    // From here requests no longer reach the mock, so the empty list registered above cannot
    // answer the second screen.
    goOffline();
    push(std::make_shared<VipPackagesViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return visible(true); }));
    EXPECT_FALSE(harness->findByText("立即开通")) << "nothing offered to buy under the failure page";
    EXPECT_TRUE(snapshotState(*harness, "vip/packages-offline", true));
}

TEST_F(VipStatesTest, PackagesWithALongNameAndATenDigitPricePaidFromABalanceThatIsRefused) {
    // The first package joins the long name to a price with ten digits before the decimal point,
    // the widest pairing in this test. The second is an ordinary one, so the picture shows both
    // kinds of row together.
    backend().on("GET", "/vip/packages",
                 MockReply::envelope(json::array(
                     {statePackage(1, stateLongName, 9999999999.99, 365), statePackage(2, "黄金季卡", 68, 90)})));
    backend().on("POST", "/vip/subscribe", MockReply::envelope(nullptr, 4001, "余额不足，请先充值"));
    push(std::make_shared<VipPackagesViewController>());
    waitForRequests("GET", "/vip/packages", 1);
    ASSERT_TRUE(harness->tap(list()->cellForRowAt({0, 0}).get()));
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "vip/packages-long", true));

    ASSERT_TRUE(harness->tap("立即开通"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("确认"));
    waitForRequests("POST", "/vip/subscribe", 1);
    // The request being recorded does not mean its answer has been handled, so the test waits for
    // the toast before it looks at the button.
    waitFor([&] { return toastShows("余额不足，请先充值"); }, "the refusal");
    harness->advance(0.3);
    // The cast gives null if the text is missing or belongs to a view that is not a button, and
    // the assertion below stops the test in either case.
    auto* button = dynamic_cast<ui::Button*>(harness->findByText("立即开通"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(ScreenHarness::isEnabled(*button)) << "the choice stays for another try";
    EXPECT_TRUE(snapshotState(*harness, "vip/packages-balance-refused", true));
}

TEST_F(VipStatesTest, RenewalPlansEmptyOfflineAndLong) {
    backend().on("GET", "/vip/plans", MockReply::envelope(json::array()));
    push(std::make_shared<VipRenewViewController>());
    waitForRequests("GET", "/vip/plans", 1);
    EXPECT_TRUE(visible(false));
    EXPECT_FALSE(harness->findByText("立即开通")) << "no plan, nothing to pay for";
    EXPECT_TRUE(snapshotState(*harness, "vip/renew-empty", true));
    goBack();

    // Registering the route again replaces the empty list, and the new controller pushed below
    // reads the long one.
    backend().on("GET", "/vip/plans",
                 MockReply::envelope(json::array({statePlan(1, stateLongName, "三百六十五天", 9999999999.99),
                                                  statePlan(2, "月度会员", "30天", 1234567890)})));
    backend().on("POST", "/vip/purchase", MockReply::envelope(nullptr, 500, "会员服务繁忙，请稍后再试"));
    push(std::make_shared<VipRenewViewController>());
    // The count runs over the whole test: the first read brought the empty list, the second is
    // this screen's.
    waitForRequests("GET", "/vip/plans", 2);
    // Cards carry the plan's id as their identifier, so "1" is the plan with the long name.
    ASSERT_TRUE(harness->tap(harness->findById("1")));
    ASSERT_TRUE(harness->tap("立即开通"));
    // The beginning of the message is enough for the match; the full text goes on to ask the user
    // to try again later.
    waitFor([&] { return toastShows("会员服务繁忙"); }, "the refusal");
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "vip/renew-long-refused", true));
    goBack();

    // The plans route is still registered with a good list, but the request now goes to the dead
    // address, so the failure page comes from the lost connection.
    goOffline();
    push(std::make_shared<VipRenewViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return visible(true); }));
    EXPECT_TRUE(harness->shows("加载失败，请重试"));
    EXPECT_FALSE(harness->findByText("立即开通")) << "no renewal is offered from a page that failed";
    EXPECT_TRUE(snapshotState(*harness, "vip/renew-offline", true));
}

TEST_F(VipStatesTest, MyStatusOffline) {
    goOffline();
    push(std::make_shared<MyVipStatusViewController>());
    // The retry button shows that the page has given up reading the status. The missing renewal
    // button means something only after that, as it could also be absent while the page is
    // loading.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return harness->shows("重试"); }));
    EXPECT_FALSE(harness->shows("续费")) << "no renewal of a membership the page does not know";
    EXPECT_TRUE(snapshotState(*harness, "vip/my-status-offline", true));
}

} // namespace
