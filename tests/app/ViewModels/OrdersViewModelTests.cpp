/*
 * Drives an OrdersViewModel against a scripted backend through paging, refreshing, cancelling
 * orders and turning a status into text. Model callbacks and the answers of cancel calls go into
 * one log, so a test can check their order against each other. Replies held at a gate let a test
 * send a second request, or release the model, before the first reply comes. A reply must be
 * scripted before the call that asks for it, and a held one must be taken by its request before
 * another is scripted for the same path.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/OrdersViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

using Strings = std::vector<std::string>;

constexpr const char* ordersPath = "/order/list";

// `count` orders with the ids first, first + 1...
json orderPage(int64_t first, int count) {
    json page = json::array();
    for (int64_t id = first; id < first + count; ++id)
        page.push_back({{"id", id}, {"order_no", "NO" + std::to_string(id)}, {"status", 0}});
    return page;
}

std::vector<int64_t> orderIdRange(int64_t first, int count) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id < first + count; ++id) ids.push_back(id);
    return ids;
}

class OrdersViewModelTest : public viewmodeltest::ViewModelTest<OrdersViewModel> {
protected:
    // Writes the completion's answer into the log the model's callbacks use, which is what makes
    // "answer before update" something a test can compare.
    std::function<void(bool)> recordAnswer() {
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
    // The page of each list request since the test began, in the order sent; "?" stands for a
    // request without a page parameter.
    Strings pagesAskedFor() const {
        Strings pages;
        for (const auto& request : harness->backend().requests("GET", ordersPath))
            pages.push_back(request.queryValue("page").value_or("?"));
        return pages;
    }
    std::vector<int64_t> orderIds() const {
        std::vector<int64_t> ids;
        for (const OrderItem& order : model->orders) ids.push_back(order.id);
        return ids;
    }
    // Runs one successful load from start to end and leaves its four lines in the log. The single
    // scripted reply answers each request of the load, so a refresh over two pages gets the same
    // rows twice. A failed ASSERT leaves this helper, not the calling test.
    void load(bool refresh, const json& page) {
        log.clear();
        backend().on("GET", ordersPath, MockReply::envelope(page));
        model->loadOrders(refresh);
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
    }
};

TEST_F(OrdersViewModelTest, PagesOfTwentyKeepPagingAndNineteenEndIt) {
    EXPECT_EQ(model->currentPage, 1);
    EXPECT_TRUE(model->hasMoreData);
    // The steps share one model. 20 rows, then 19, leave 39 rows and page 3 next. The first
    // refresh asks for pages 1 and 2 and gets the same 19 orders from both: 19 are shown, and 38
    // rows for two pages fall short of 40, so paging ends. The empty refresh leaves no rows, so
    // the last one asks for page 1 alone and paging starts over at 2.
    struct Step {
        bool refresh;
        int64_t first;
        int count;
        const char* pageAskedFor;
        std::vector<int64_t> ids;
        int currentPage;
        bool hasMoreData;
    };
    // A refresh reads again the pages read so far (the back end answers each alike: its orders show
    // once); without rows, page 1 alone.
    const Step steps[] = {
        {false, 1, 20, "1", orderIdRange(1, 20), 2, true},       {false, 21, 19, "2", orderIdRange(1, 39), 3, false},
        {true, 100, 19, "1,2", orderIdRange(100, 19), 3, false}, {true, 200, 0, "1,2", {}, 3, false},
        {true, 300, 20, "1", orderIdRange(300, 20), 2, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.first));
        // Requests pile up over the steps; this count marks where the present step's begin.
        const std::size_t sent = backend().requests("GET", ordersPath).size();
        load(step.refresh, orderPage(step.first, step.count));
        EXPECT_EQ(pagesAskedSince(ordersPath, sent), step.pageAskedFor);
        const auto request = backend().requests("GET", ordersPath).back();
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(request.queryValue("status"), std::nullopt);
        EXPECT_EQ(orderIds(), step.ids);
        EXPECT_EQ(model->currentPage, step.currentPage);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
}

TEST_F(OrdersViewModelTest, ARefreshCrossingTheFirstLoadListsEachOrderOnce) {
    auto superseded = std::make_shared<testsupport::MockGate>();
    backend().on("GET", ordersPath, MockReply(MockReply::envelope(orderPage(1, 3))).heldUntil(superseded));
    model->loadOrders();
    // The first load must have taken the held reply before the next line scripts another for the
    // same path.
    ASSERT_TRUE(backend().waitForRequests(1));
    backend().on("GET", ordersPath, MockReply::envelope(orderPage(1, 3)));
    model->loadOrders(true);
    // Two "loading" lines, then the closing three of the refresh; the superseded load has no
    // closing lines.
    ASSERT_TRUE(waitForLog(5));
    superseded->open();
    settle(5);
    // No page had been read when the refresh began, so it asks for page 1 only.
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "1"}));
    EXPECT_EQ(orderIds(), orderIdRange(1, 3)) << "the superseded reply is dropped, not appended";
    EXPECT_EQ(log, (Strings{"loading", "loading", "loaded", "success", "update"}));

    // A further page asked for while one is out sends nothing.
    log.clear();
    auto paged = std::make_shared<testsupport::MockGate>();
    backend().on("GET", ordersPath, MockReply(MockReply::envelope(orderPage(4, 2))).heldUntil(paged));
    model->loadOrders();
    model->loadOrders();
    paged->open();
    // Two calls but four lines: the refused one does not even report "loading".
    ASSERT_TRUE(waitForLog(4, 5));
    EXPECT_EQ(pagesAskedFor(), (Strings{"1", "1", "2"}));
    EXPECT_EQ(orderIds(), orderIdRange(1, 5));
}

TEST_F(OrdersViewModelTest, AFailedLoadKeepsTheRowsAndThePage) {
    load(false, orderPage(1, 20));
    // A failed next page and a failed refresh must both leave the 20 rows, so the second round
    // starts from the same state.
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh);
        log.clear();
        backend().on("GET", ordersPath, MockReply::envelope(nullptr, 500, "服务繁忙", 400));
        model->loadOrders(refresh);
        ASSERT_TRUE(waitForLog(3));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务繁忙"}));
        EXPECT_EQ(orderIds(), orderIdRange(1, 20));
        EXPECT_EQ(model->currentPage, 2) << "the next page is still the one after the last shown";
    }
}

TEST_F(OrdersViewModelTest, StatusTextsAsATable) {
    struct Case {
        std::optional<int64_t> status;
        std::optional<std::string> statusText;
        const char* shown;
    };
    // A status from 0 to 5 has a fixed text that wins over the server's, as 0 with "x" shows.
    // Other values, and a missing one, take the server's text if there is one and the text for
    // unknown if not.
    const Case cases[] = {
        {0, "x", "待付款"},
        {1, std::nullopt, "已付款"},
        {2, std::nullopt, "已发货"},
        {3, std::nullopt, "已完成"},
        {4, std::nullopt, "已取消"},
        {5, "退了", "已退款"},
        {7, std::nullopt, "未知"},
        {7, "售后中", "售后中"},
        {-1, std::nullopt, "未知"},
        {std::nullopt, "待确认", "待确认"},
        {std::nullopt, std::nullopt, "未知"},
    };
    for (const Case& c : cases) {
        OrderItem order;
        order.status = c.status;
        order.statusText = c.statusText;
        // The -99 only labels a missing status in a failure message; it differs from the -1 that
        // is a case of its own.
        EXPECT_EQ(model->statusText(order), c.shown) << c.status.value_or(-99);
    }
}

TEST_F(OrdersViewModelTest, ACancelTakesTheOrderOutAndAnswersBeforeAnyCallback) {
    load(false, orderPage(1, 3));
    OrderItem second;
    second.id = 2;
    backend().on("POST", "/order/2/cancel", MockReply::envelope(nullptr));
    log.clear();
    model->cancelOrder(second, recordAnswer());
    model->cancelOrder(second, recordAnswer());
    ASSERT_TRUE(waitForLog(2, 0.2));
    // One answer for two taps: the refused tap's completion leaves no line. The answer comes
    // before the update, so a caller hears the result before the list is redrawn.
    EXPECT_EQ(log, (Strings{"answer yes", "update"}));
    EXPECT_EQ(backend().requests("POST", "/order/2/cancel").size(), 1u)
        << "a second tap while one is out sends nothing";
    EXPECT_EQ(orderIds(), (std::vector<int64_t>{1, 3}));

    // Gone from the list already (a refresh dropped it): the list stays, no redraw, still a yes.
    log.clear();
    // The earlier cancel has answered, so this one is no longer held back as a second tap.
    model->cancelOrder(second, recordAnswer());
    ASSERT_TRUE(waitForLog(1, 0.2));
    EXPECT_EQ(log, Strings{"answer yes"});
    EXPECT_EQ(orderIds(), (std::vector<int64_t>{1, 3}));

    log.clear();
    OrderItem first;
    first.id = 1;
    backend().on("POST", "/order/1/cancel", MockReply::envelope(nullptr, 400, "订单已发货", 400));
    model->cancelOrder(first, recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    // A refusal keeps the same order, the answer first and then the error, and the order stays
    // listed.
    EXPECT_EQ(log, (Strings{"answer no", "error 订单已发货"}));
    EXPECT_EQ(orderIds(), (std::vector<int64_t>{1, 3}));
}

TEST_F(OrdersViewModelTest, AViewModelGoneBeforeTheReplyHearsNothing) {
    auto afterRelease = std::make_shared<testsupport::MockGate>();
    // Both replies wait at one gate, so a load and a cancel are out together when the model goes.
    backend().on("GET", ordersPath, MockReply(MockReply::envelope(orderPage(1, 2))).heldUntil(afterRelease));
    backend().on("POST", "/order/1/cancel", MockReply(MockReply::envelope(nullptr)).heldUntil(afterRelease));
    OrderItem order;
    order.id = 1;
    model->loadOrders();
    model->cancelOrder(order, recordAnswer());
    // Both requests must be on their way before the model is released, or there would be no late
    // reply to test.
    ASSERT_TRUE(backend().waitForRequests(2));
    model.reset();
    // Removes the line the load wrote when it started; anything logged from here on came from a
    // released model.
    log.clear();
    afterRelease->open();
    settle(5);
    EXPECT_TRUE(log.empty());
}

} // namespace
