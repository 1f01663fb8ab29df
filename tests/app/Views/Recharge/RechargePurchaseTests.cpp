/*
 * Runs a store purchase in the recharge centre from the tap on an amount to the end of the order's
 * poll. open() registers the replies, shows the screen and chooses the amount; confirm() presses
 * the pay button; tick() moves the manual clock by one poll interval, so a test decides when a
 * status query goes out. How the buyer answers comes from the fixture's `decision`, which has to
 * be set before confirm(). In the status replies 2 means credited and 3 failed, and both end the
 * poll, while 0 and 1 let it go on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "RechargeFixture.h"
#include "Services/CacheService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Recharge/RechargeViewController.h"
#include "platform/core/AtomicFile.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

using namespace rechargetest;
using Decision = services::PaymentQueue::Decision;

// The pattern stands for an order of whatever number, both when registering replies and when
// counting requests; a test that cares which order was asked for counts by the concrete path
// instead.
constexpr const char* statusPath = "/recharge/orders/{id}";
constexpr const char* verifyPath = "/recharge/orders/{id}/iap-verify";

// Confirming in the recharge centre: the order, the store purchase, its receipt, and the poll of
// the order's state on the manual clock.
class RechargePurchaseTest : public RechargeScreenTest {
protected:
    // The base set-up comes first because the receipt check is built over its back end. It answers
    // the verify request, for which open() registers nothing.
    void SetUp() override {
        RechargeScreenTest::SetUp();
        receipts = std::make_unique<samples::ReceiptCheckingBackend>(backend());
    }

    // The centre offering `amount` yuan with `method`, balance 100 then `balanceAfter`; orders are
    // created as `orderId` and their state answers `statuses` in turn.
    void open(double amount, const std::string& method, int64_t orderId, std::vector<MockReply> statuses,
              double balanceAfter = 106) {
        // The first balance is for the load, the second for the read after crediting. By default
        // that is 100 and then 106 yuan, shown as 10,000 and 10,600 coins.
        backend().on("GET", "/user/balance",
                     std::vector<MockReply>{MockReply::envelope(samples::balance(100)),
                                            MockReply::envelope(samples::balance(balanceAfter))});
        backend().on("GET", "/recharge/amounts", MockReply::envelope(json::array({samples::amount(3, amount)})));
        backend().on("GET", "/recharge/payment-methods",
                     MockReply::envelope(json::array({samples::method(9, method)})));
        backend().on("POST", "/recharge/orders", MockReply::envelope(samples::order(orderId, 0, amount)));
        // Tests that pass a single status count on it answering every query of the poll.
        backend().on("GET", statusPath, std::move(statuses));
        push(std::make_shared<RechargeViewController>());
        // The balance, the amounts and the methods. A request counted is not yet a reply shown, so
        // the loading view must be gone as well.
        waitFor([&] { return backend().requestCount() >= 3 && !harness->find<LoadingView>(); }, "the three loads");
        // Only the amount needs a tap: with a single method on offer, the pay button is ready
        // after it.
        ASSERT_TRUE(harness->tap(harness->findContainingText("¥")));
        harness->layout();
    }
    void confirm() {
        // Found by part of its title, since the rest names the amount and the method.
        ui::View* button = harness->findContainingText("确认支付");
        ASSERT_TRUE(button);
        ASSERT_TRUE(harness->tap(button));
    }
    // Runs the loop until a toast shows `text`.
    void waitForToast(const std::string& text) {
        waitFor([&] { return toastShows(text); }, text.c_str());
    }
    // A total since the requests were last cleared, over all orders.
    std::size_t statusQueries() { return backend().requests("GET", statusPath).size(); }
    // Moves the clock one poll interval on and lets the query it sends be answered.
    void tick() {
        const std::size_t before = statusQueries();
        harness->advance(RechargeViewController::pollInterval);
        // The result is deliberately not checked: the wait is bounded, so tick() also returns when
        // no query comes.
        harness->waitUntil([&] { return statusQueries() > before; }, 1.0);
        settle();
    }

    // Lasts for one test, so the orders it has verified add up over the cases of a loop.
    std::unique_ptr<samples::ReceiptCheckingBackend> receipts;
};

// Every purchase is cancelled, so that what is checked is the product the store was asked for. An
// amount of 6.5 asks for the product ending in 7, and a method name with 月 or "Month" adds _month,
// one with 年 adds _year.
TEST_F(RechargePurchaseTest, TheProductFollowsTheAmountAndTheMethodsName) {
    // A store that sells exactly what the rule asks for here.
    json products = json::array();
    for (const char* id : {"com.morvexzembra.coin.7", "com.morvexzembra.coin.30_month", "com.morvexzembra.coin.30_year",
                           "com.morvexzembra.coin.12_month"})
        products.push_back({{"identifier", id}, {"title", id}, {"description", ""}, {"price", 1}, {"currency", "CNY"}});
    const auto file = home.path() / "products.json";
    // write() returns an error, so false is success.
    ASSERT_FALSE(core::AtomicFile::write(file, products.dump()));
    // The catalogue reads its products from the file named here; the fixture's TearDown removes
    // the key again, so later tests do not see this store.
    core::UserDefaults::standard().setString(services::ProductCatalogue::productsFileKey, file.string());

    struct Case {
        double amount;
        const char* method;
        const char* product;
    };
    const Case cases[] = {
        {6.5, "Apple Pay", "com.morvexzembra.coin.7"},
        {30, "Apple 月卡", "com.morvexzembra.coin.30_month"},
        {30, "Apple 年度", "com.morvexzembra.coin.30_year"},
        {12, "IAP Week Month", "com.morvexzembra.coin.12_month"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The check below compares the whole list, so it must hold this case's purchase and no
        // other.
        bought.clear();
        decision = Decision::cancel;
        open(c.amount, c.method, 42, {MockReply::envelope(samples::order(42, 0))});
        confirm();
        waitForToast("已取消支付");
        EXPECT_EQ(bought, std::vector<std::string>{c.product});
        goBack();
    }
}

TEST_F(RechargePurchaseTest, APurchaseIsVerifiedThenPolledUntilCredited) {
    // Two replies in state 1 keep the poll going and the third, in state 2, ends it, hence the
    // three ticks.
    open(6, "Apple Pay", 42,
         {MockReply::envelope(samples::order(42, 1)), MockReply::envelope(samples::order(42, 1)),
          MockReply::envelope(samples::order(42, 2))});
    EXPECT_TRUE(shows("10,000")) << "¥100 are 10,000 coins";
    confirm();
    waitForToast("支付成功,正在到账…");
    // The order names the ids that open() served, 3 for the amount and 9 for the method, and
    // carries no price.
    EXPECT_EQ(backend().requests("POST", "/recharge/orders").back().json(),
              (json{{"amount_id", 3}, {"payment_method_id", 9}}));
    EXPECT_EQ(receipts->verifiedOrders(), std::vector<int64_t>{42});
    EXPECT_TRUE(receipts->lastReceiptGenuine());
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_EQ(statusQueries(), 0u) << "nothing is asked at once";

    tick();
    tick();
    EXPECT_EQ(statusQueries(), 2u);
    EXPECT_FALSE(toastShows("充值成功"));
    tick();
    waitForToast("充值成功");
    waitFor([&] { return shows("10,600"); }, "the new balance, 600 coins more");
    // Counted by the concrete path, which shows that all three queries were for order 42.
    EXPECT_EQ(backend().requests("GET", "/recharge/orders/42").size(), 3u);
    harness->advance(10);
    settle();
    EXPECT_EQ(statusQueries(), 3u) << "the poll has ended";
}

// The balance read once the order is credited is newer than the one a pull still has out: that
// one's reply, held until after, changes nothing.
TEST_F(RechargePurchaseTest, ACreditedBalanceIsNotUndoneByAnEarlierPullsLateReply) {
    open(6, "Apple Pay", 42, {MockReply::envelope(samples::order(42, 2))});
    auto gate = std::make_shared<testsupport::MockGate>();
    // Registered after open(), whose load has already had its balance. The next read, the pull's,
    // gets the held 100, and the one after it, on crediting, gets 106.
    backend().on("GET", "/user/balance",
                 std::vector<MockReply>{MockReply::envelope(samples::balance(100)).heldUntil(gate),
                                        MockReply::envelope(samples::balance(106))});
    confirm();
    waitForToast("支付成功,正在到账…");
    auto* page = harness->find<ui::ScrollView>(
        [](const ui::ScrollView& s) { return !dynamic_cast<const ui::CollectionView*>(&s); });
    ASSERT_TRUE(page && page->refreshControl());
    harness->pullToRefresh(*page);
    // The pull's request must be in before the clock moves, or the read after crediting could take
    // the held reply.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    tick();
    waitForToast("充值成功");
    waitFor([&] { return shows("10,600"); }, "the credited balance");
    // Opened only once the newer balance is shown, so the older one is sure to arrive last.
    gate->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_TRUE(shows("10,600")) << "the pull's older balance is dropped";
    EXPECT_FALSE(shows("10,000"));
    EXPECT_FALSE(page->refreshControl()->isRefreshing()) << "the pull still ends";
}

TEST_F(RechargePurchaseTest, OutcomesThatEndWithoutAPoll) {
    struct Case {
        const char* name;
        Decision decision;
        int64_t orderId;
        const char* toast;
    };
    const Case cases[] = {
        {"cancelled", Decision::cancel, 42, "已取消支付"},
        {"failed", Decision::fail, 42, "支付失败:"},
        {"an order of 0", Decision::purchase, 0, "支付失败:订单信息缺失,购买已保留,请联系客服"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        decision = c.decision;
        // The state served is credited, so a query sent by mistake would show up as a success
        // toast as well as in the count.
        open(6, "Apple Pay", c.orderId, {MockReply::envelope(samples::order(c.orderId, 2))});
        confirm();
        waitForToast(c.toast);
        EXPECT_FALSE(toastShows("支付成功"));
        EXPECT_FALSE(harness->find<LoadingView>());
        EXPECT_TRUE(ScreenHarness::isEnabled(*harness->findContainingText("确认支付")));
        harness->advance(6);
        settle();
        EXPECT_EQ(statusQueries(), 0u);
        goBack();
    }
    // Covers all three cases, since `receipts` is not reset between them.
    EXPECT_TRUE(receipts->verifiedOrders().empty());

    SCOPED_TRACE("the order cannot be created");
    backend().clearRequests();
    open(6, "Apple Pay", 42, {MockReply::envelope(samples::order(42, 2))});
    // Replaces the successful order reply that open() has just registered, so it has to come after
    // it.
    backend().on("POST", "/recharge/orders", MockReply::envelope(nullptr, 400, "金额已下架", 400));
    // `bought` still holds the purchases of the cases above, so the check is that it does not
    // grow.
    const std::size_t purchases = bought.size();
    confirm();
    waitForToast("金额已下架");
    EXPECT_EQ(bought.size(), purchases) << "nothing is bought";
    EXPECT_TRUE(ScreenHarness::isEnabled(*harness->findContainingText("确认支付")));

    SCOPED_TRACE("a method that is not the store's");
    backend().clearRequests();
    // Replaced before the new screen is pushed, since the methods are read on load. The balance
    // and amounts replies set by open() still stand.
    backend().on("GET", "/recharge/payment-methods", MockReply::envelope(json::array({samples::method(2, "支付宝")})));
    goBack();
    push(std::make_shared<RechargeViewController>());
    waitFor([&] { return backend().requestCount() >= 3 && !harness->find<LoadingView>(); }, "the loads");
    ASSERT_TRUE(harness->tap("¥6.00"));
    ASSERT_TRUE(harness->tap(harness->findContainingText("确认支付 ¥6.00(支付宝)")));
    // Checked without waiting: the refusal comes with the tap itself, before any request.
    EXPECT_TRUE(toastShows("该支付方式不支持 App 内使用"));
    settle();
    EXPECT_TRUE(backend().requests("POST", "/recharge/orders").empty());
    EXPECT_FALSE(harness->find<LoadingView>());
}

TEST_F(RechargePurchaseTest, ADeferredPaymentPollsAndPollsAfreshOnceApproved) {
    decision = Decision::defer;
    // State 1 leaves the order open, so neither poll can end by itself during the test.
    open(6, "Apple Pay", 42, {MockReply::envelope(samples::order(42, 1))});
    confirm();
    waitForToast("支付待审批(如家人共享),完成后会自动到账");
    tick();
    EXPECT_EQ(statusQueries(), 1u);

    ASSERT_EQ(queue->transactions().size(), 1u);
    // Approval turns the deferred transaction into a purchase, which is then verified like any
    // other.
    queue->resolveDeferred(queue->transactions().front().transactionIdentifier, true);
    waitForToast("支付成功,正在到账…");
    EXPECT_EQ(receipts->verifiedOrders(), std::vector<int64_t>{42});
    tick();
    // One query before the approval and one after make 2; had the first poll kept running beside
    // the new one, this tick would have made it 3.
    EXPECT_EQ(statusQueries(), 2u) << "one poll: the deferred one was replaced";
}

TEST_F(RechargePurchaseTest, ThirtyTicksWithoutAnOutcomeWarnAndStop) {
    open(6, "Apple Pay", 42, {MockReply::envelope(samples::order(42, 1))});
    confirm();
    waitForToast("支付成功,正在到账…");
    // Ticks 1 to 29 send a query each. The thirtieth sends none and warns instead, so the count
    // stays at 29.
    for (int i = 0; i < 29; ++i) tick();
    EXPECT_EQ(statusQueries(), 29u);
    EXPECT_FALSE(toastShows("支付结果未返回"));
    // A plain advance and not tick(), as no query is to be waited for.
    harness->advance(RechargeViewController::pollInterval);
    EXPECT_TRUE(toastShows("支付结果未返回,请到订单列表查看状态"));
    harness->advance(20);
    settle();
    EXPECT_EQ(statusQueries(), 29u);
}

TEST_F(RechargePurchaseTest, LeavingTheScreenStopsThePoll) {
    open(6, "Apple Pay", 42, {MockReply::envelope(samples::order(42, 1))});
    confirm();
    waitForToast("支付成功,正在到账…");
    tick();
    goBack();
    harness->advance(20);
    settle();
    EXPECT_EQ(statusQueries(), 1u);
}

TEST_F(RechargePurchaseTest, AStatusReplyAfterThePollEndedChangesNothing) {
    // The first query's answer (failed) is held; the second (credited) ends the poll before it comes.
    auto firstAnswer = std::make_shared<testsupport::MockGate>();
    open(6, "Apple Pay", 42,
         {MockReply(MockReply::envelope(samples::order(42, 3))).heldUntil(firstAnswer),
          MockReply::envelope(samples::order(42, 2))});
    confirm();
    waitForToast("支付成功,正在到账…");
    harness->advance(RechargeViewController::pollInterval);
    // The first query has to reach the back end before the clock moves on, so that it is the one
    // given the held reply.
    waitFor([&] { return statusQueries() == 1; }, "the first query");
    harness->advance(RechargeViewController::pollInterval);
    waitForToast("充值成功");
    // One read for the load and one for the crediting.
    waitFor([&] { return backend().requests("GET", "/user/balance").size() == 2; }, "the balance read again");
    firstAnswer->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_TRUE(toastShows("充值成功"));
    EXPECT_FALSE(toastShows("支付失败"));
    EXPECT_EQ(statusQueries(), 2u);
    EXPECT_EQ(backend().requests("GET", "/user/balance").size(), 2u) << "the balance is read again once";
}

TEST_F(RechargePurchaseTest, OnlyThisOrdersOwnStateEndsThePoll) {
    struct Case {
        const char* name;
        // Replies for order 999 answer a query about 42, so their state must be ignored, final or
        // not.
        json reply;
        // The toast the reply ends the poll with; none: the poll goes on.
        const char* toast;
    };
    const Case cases[] = {
        {"another order credited", samples::order(999, 2), nullptr},
        {"another order failed", samples::order(999, 3), nullptr},
        {"this order pending", samples::order(42, 0), nullptr},
        {"this order closed", samples::order(42, 3), "支付失败"},
        {"this order credited", samples::order(42, 2), "充值成功"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        open(6, "Apple Pay", 42, {MockReply::envelope(c.reply)});
        confirm();
        waitForToast("支付成功,正在到账…");
        tick();
        ASSERT_EQ(statusQueries(), 1u);
        if (c.toast) {
            waitForToast(c.toast);
            // One more interval with nothing new asked shows that the poll is over.
            harness->advance(RechargeViewController::pollInterval);
            ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
            EXPECT_EQ(statusQueries(), 1u) << "the poll has ended";
        } else {
            EXPECT_FALSE(toastShows("充值成功"));
            EXPECT_FALSE(toastShows("支付失败"));
            tick();
            EXPECT_EQ(statusQueries(), 2u) << "the poll goes on";
            EXPECT_FALSE(toastShows("充值成功"));
        }
        // The load accounts for one read. The string_view makes this a comparison of text and not
        // of pointers, and a null toast is replaced first because a string_view must not be built
        // from null.
        EXPECT_EQ(backend().requests("GET", "/user/balance").size(),
                  std::string_view(c.toast ? c.toast : "") == "充值成功" ? 2u : 1u)
            << "the balance is read again only once credited";
        // Leaving the screen stops a poll that is still running, so it cannot add queries to the
        // next case.
        goBack();
    }
}

} // namespace

// The poll is the session's that bought the order: once that session has ended (a sign-out and
// another user's sign-in), a status that was on its way changes nothing, and nothing more is asked,
// with the next session's token or any other.
TEST_F(RechargePurchaseTest, APollEndsWithTheSessionThatBoughtTheOrder) {
    auto firstAnswer = std::make_shared<testsupport::MockGate>();
    open(6, "Apple Pay", 42, {MockReply(MockReply::envelope(samples::order(42, 2))).heldUntil(firstAnswer)});
    confirm();
    waitForToast("支付成功,正在到账…");
    harness->advance(RechargeViewController::pollInterval);
    // The query must be on its way before the session ends; that is the situation under test.
    ASSERT_TRUE(backend().waitForHeldReplies(1));

    CacheService::shared().clearAll();
    CacheService::shared().setSession("next-token", std::string("next-refresh"));
    // Clears the toast of the purchase, so that the check below can only see one shown after the
    // change of session.
    Toast::hide();
    firstAnswer->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Long enough for three more queries, had the poll survived.
    harness->advance(RechargeViewController::pollInterval * 3);
    settle();
    EXPECT_FALSE(toastShows("充值成功")) << "the ended session's order was told as credited";
    EXPECT_EQ(statusQueries(), 1u) << "the poll went on into the next session";
    EXPECT_EQ(backend().requests("GET", "/user/balance").size(), 1u) << "the balance was read for the next session";
}
