/*
 * Drives RechargeViewModel against a mock back end and checks what it stores, what it sends and in
 * which order it reports. Where a test needs replies it registers them by method and route, calls
 * the model, waits for the shared `log` to fill, then compares fields and recorded requests. Log
 * entries pile up until `log.clear()`, so a wait counts everything since the last clear. Steps
 * within a test build on the model state left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "ViewModels/RechargeViewModel.h"
#include "ViewModelTest.h"
#include "support/RechargeSamples.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;
namespace samples = testsupport::recharge;

// Builds `count` records with consecutive ids from `firstId`. Starting from `json::array()`
// matters for a count of 0, which must give an empty list and not a JSON null.
json rechargeRecords(int64_t firstId, int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(samples::record(firstId + i, 6, 2));
    return list;
}

class RechargeViewModelTest : public viewmodeltest::ViewModelTest<RechargeViewModel> {};

TEST_F(RechargeViewModelTest, RecordsPageOnAndARefreshStartsAgain) {
    // The replies are used up in order, one per request: ids 1 to 20 fill a page, ids 21 to 39
    // make 19 and fall one short of the page size, and the last page is empty.
    backend().on("GET", "/recharge/records",
                 std::vector<MockReply>{MockReply::envelope(rechargeRecords(1, 20)),
                                        MockReply::envelope(rechargeRecords(21, 19)),
                                        MockReply::envelope(rechargeRecords(40, 0))});
    struct Step {
        const char* name;
        std::size_t records;
        bool hasMore;
        const char* page;
    };
    // The totals add up across steps: 20, then 20 + 19 = 39, then 39 + 0. The short second page
    // clears `hasMoreData`, yet a third call still sends a request for page 3, so the flag does
    // not block `loadRecords` itself.
    const Step steps[] = {
        {"a full page", 20, true, "1"}, {"a short page", 39, false, "2"}, {"asked all the same", 39, false, "3"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        model->loadRecords();
        ASSERT_TRUE(waitForLog(4)) << testing::PrintToString(log);
        EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
        EXPECT_EQ(model->records.size(), step.records);
        EXPECT_EQ(model->hasMoreData, step.hasMore);
        const auto sent = backend().requests("GET", "/recharge/records").back();
        EXPECT_EQ(sent.queryValue("page"), step.page);
        EXPECT_EQ(sent.queryValue("page_size"), "20");
    }

    // A refresh that fails leaves the model as at the start of a list: no records, page 1 and
    // `hasMoreData` true, so the next load asks for page 1 again.
    backend().on("GET", "/recharge/records", MockReply::envelope(nullptr, 500, "维护中"));
    log.clear();
    model->loadRecords(true);
    // Checked before any wait, so the old records must go within the call itself and not when the
    // reply arrives.
    EXPECT_TRUE(model->records.empty()) << "emptied at once";
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 维护中"}));
    EXPECT_EQ(model->currentPage(), 1);
    EXPECT_TRUE(model->hasMoreData);
    EXPECT_EQ(backend().requests("GET", "/recharge/records").back().queryValue("page"), "1");
}

TEST_F(RechargeViewModelTest, MethodsKeepTheEnabledOnesAndSelectionsLookUpTheLists) {
    backend().on(
        "GET", "/recharge/payment-methods",
        MockReply::envelope(json::array({samples::method(1, "Apple Pay"), samples::method(2, "支付宝", false)})));
    backend().on("GET", "/recharge/amounts", MockReply::envelope(json::array({samples::amount(5, 6)})));
    model->loadPaymentMethods();
    ASSERT_TRUE(waitForLog(2));
    ASSERT_EQ(model->paymentMethods.size(), 1u);
    model->loadAmounts();
    // The log was not cleared after the first load: its two entries plus four from the amounts
    // make six.
    ASSERT_TRUE(waitForLog(6));

    log.clear();
    // Id 9 is not among the offered amounts, which hold only id 5. The selection still reports an
    // update, but looking it up finds nothing.
    model->selectAmount(9);
    model->selectPaymentMethod(1);
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (std::vector<std::string>{"update", "update"}));
    EXPECT_FALSE(model->selectedAmount()) << "an id that is not offered";
    EXPECT_EQ(model->selectedPaymentMethod()->name, "Apple Pay");
    model->selectAmount(5);
    EXPECT_EQ(model->selectedAmount()->amount, 6.0);
    // Lets the update from the last selection run before the log is cleared below, as a late one
    // would break the exact comparison that follows.
    harness->drain();

    backend().on("GET", "/recharge/payment-methods",
                 MockReply::envelope(json::array({samples::method(2, "支付宝", false)})));
    log.clear();
    model->loadPaymentMethods();
    ASSERT_TRUE(waitForLog(2));
    EXPECT_TRUE(model->paymentMethods.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"success", "update"}));
}

TEST_F(RechargeViewModelTest, OrdersAnswerTheirCompletionsBeforeTheCallbacks) {
    backend().on("GET", "/user/balance", MockReply::envelope(samples::balance(30)));
    backend().on("POST", "/recharge/orders",
                 std::vector<MockReply>{MockReply::envelope(samples::order(7, 0)),
                                        MockReply::envelope(nullptr, 400, "金额无效")});
    // The outer optional tells whether the completion ran, the inner one whether it was handed an
    // order.
    std::optional<std::optional<RechargeOrderItem>> created;
    model->createOrder(1, 2, [&](std::optional<RechargeOrderItem> order) {
        created = order;
        log.push_back("completion");
    });
    ASSERT_TRUE(waitForLog(5));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "completion", "loaded", "success", "update"}));
    EXPECT_EQ(model->currentOrder->id, 7);
    EXPECT_EQ(backend().requests("POST", "/recharge/orders").back().json(),
              (json{{"amount_id", 1}, {"payment_method_id", 2}}));

    log.clear();
    model->createOrder(1, 2, [&](std::optional<RechargeOrderItem> order) { created = order; });
    ASSERT_TRUE(waitForLog(3));
    // The first call left order 7 in here, so an empty inner value shows that the second
    // completion ran and was given no order.
    EXPECT_FALSE(*created);
    EXPECT_EQ(model->currentOrder->id, 7) << "a failed creation keeps the order";

    struct Case {
        const char* name;
        int64_t status;
        bool confirm;
        bool completed;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"checked, waiting", 1, false, false, {"answer no"}},
        {"checked, done", 2, false, true, {"answer yes", "success", "update"}},
        {"confirmed, waiting", 1, true, false, {"loading", "answer no", "loaded"}},
        {"confirmed, done", 2, true, true, {"loading", "answer yes", "loaded", "success", "update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the requests of the case before, so the balance reads counted below belong to
        // this case alone.
        backend().clearRequests();
        // Both routes answer with the same status, so only `confirm` decides which call is made.
        // Status 2 counts as completed and status 1 does not.
        backend().on("GET", "/recharge/orders/{id}", MockReply::envelope(samples::order(7, c.status)));
        backend().on("POST", "/recharge/orders/{id}/confirm", MockReply::envelope(samples::order(7, c.status)));
        log.clear();
        auto answer = [this](bool completed) { log.push_back(completed ? "answer yes" : "answer no"); };
        if (c.confirm) model->confirmOrder(7, answer);
        else model->checkOrderStatus(7, answer);
        ASSERT_TRUE(waitForLog(c.log.size(), 0.3)) << testing::PrintToString(log);
        EXPECT_EQ(log, c.log);
        // A completed order makes the model read the balance once; a waiting one leaves it alone.
        EXPECT_EQ(backend().requests("GET", "/user/balance").size(), c.completed ? 1u : 0u);
    }
    EXPECT_EQ(model->balance->balance, 30.0);
    // The replies above carried statuses 1 and 2 for the same order 7, but `currentOrder` still
    // has the 0 it was created with.
    EXPECT_EQ(model->currentOrder->status, 0) << "checks leave the order as created";
}

TEST_F(RechargeViewModelTest, TextsForStatusesAndMethodKeys) {
    RechargeRecordItem record;
    // Status 7 stands for any value outside 0 to 4 and gets the fallback text.
    const std::pair<int64_t, const char*> statuses[] = {{0, "待支付"}, {1, "已支付"}, {2, "已完成"},
                                                        {3, "已取消"}, {4, "已退款"}, {7, "未知"}};
    for (const auto& [status, text] : statuses) {
        record.status = status;
        EXPECT_EQ(model->statusText(record), text);
    }
    EXPECT_EQ(model->paymentMethodText("alipay"), "支付宝");
    EXPECT_EQ(model->paymentMethodText("wechat"), "微信支付");
    EXPECT_EQ(model->paymentMethodText("apple"), "苹果支付");
    // Keys are matched with their case, and an unmatched key comes back unchanged.
    EXPECT_EQ(model->paymentMethodText("Alipay"), "Alipay");
}

TEST_F(RechargeViewModelTest, AReplyAfterTheModelIsGoneCallsNothing) {
    auto reply = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/recharge/orders/{id}/confirm", MockReply::envelope(samples::order(7, 2)).heldUntil(reply));
    bool answered = false;
    model->confirmOrder(7, [&](bool) { answered = true; });
    // The request must have reached the back end before the model goes, so that there is a reply
    // outstanding to be dropped.
    ASSERT_TRUE(backend().waitForRequests(1));
    model.reset();
    reply->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_FALSE(answered);
}

} // namespace
