/*
 * Drives the orders screen through a UI harness against a mock back end and checks the cards, the
 * detail sheet, cancelling, refreshing and failed loads. Most tests start with `open`, which
 * registers the list reply, pushes the screen and waits for the first request. After that a test
 * registers a new reply for the same path before it triggers the next request, so the order of
 * `on` and the gesture decides which answer a request gets. Row helpers scroll to a card and pick
 * out its labels and buttons. Gates hold an answer back where a test is about answers that arrive
 * out of order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Profile/MyOrdersViewController.h"
#include "Views/Profile/ProfileOrderTableViewCell.h"
#include "Models/OrderModels.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* ordersPath = "/order/list";
// 2026-03-01 10:30:00 UTC, every sample order's creation time.
constexpr double createdAtSeconds = 1772361000;
// The fixed clock for the card test: 1780000000 - 1772361000 = 7639000 seconds, a little over 88
// days after the orders were created.
constexpr double nowSeconds = 1780000000;

// A null `status` or `statusText` leaves the key out of the entry instead of writing a JSON null,
// while status 0 is a number and is written. `order(6, 1)` gets the order number "QV20266", which
// the detail texts below rely on.
json order(int64_t id, json status, json statusText = nullptr) {
    json entry = {{"id", id},
                  {"order_no", "QV2026" + std::to_string(id)},
                  {"product_name", "电竞机械键盘"},
                  {"amount", 299.5},
                  {"created_at", "2026-03-01T10:30:00Z"}};
    if (!status.is_null()) entry["status"] = std::move(status);
    if (!statusText.is_null()) entry["status_text"] = std::move(statusText);
    return entry;
}

// Ids run from `first` to `first + count - 1`, so `orderRange(1, 3)` holds 1, 2 and 3. Status 0
// gives every row a cancel button, and starting from `json::array()` keeps a count of 0 an empty
// list rather than null.
json orderRange(int64_t first, int count) {
    json page = json::array();
    for (int64_t id = first; id < first + count; ++id) page.push_back(order(id, 0));
    return page;
}

// "我的订单" pushed above a plain first screen, as whoever opens it pushes it.
class MyOrdersTest : public posttest::PostScreenTest {
protected:
    // The reply has to be registered before the push, since showing the screen sends the request.
    // The wait expects the first list request on record, so a test that opens twice clears the
    // recorded requests in between. The last advance lets the answer reach the table.
    void open(const json& firstPage) {
        backend().on("GET", ordersPath, MockReply::envelope(firstPage));
        show(std::make_shared<ui::ViewController>());
        screen = std::make_shared<MyOrdersViewController>();
        navigation->pushViewController(screen, false);
        harness->advance(0.1);
        waitForRequests("GET", ordersPath, 1);
        harness->advance(0.1);
    }
    std::size_t loads() { return backend().requests("GET", ordersPath).size(); }
    // Dereferences the search result at once, as `spinner` does, so the list must be on screen
    // when it is called.
    ui::TableView& table() const { return *harness->find<ui::TableView>(); }
    ui::RefreshControl& spinner() const { return *harness->find<ui::RefreshControl>(); }

    // Scrolls the row into view and lays it out first, so that rows below the visible part have a
    // cell to return. The result is null when the cell is of another type, and the pointer owns
    // nothing.
    MyOrders::ProfileOrderTableViewCell* row(int index) const {
        table().scrollToRow({0, index}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        return dynamic_cast<MyOrders::ProfileOrderTableViewCell*>(table().cellForRowAt({0, index}).get());
    }
    // Collects the views of type T whose chain of superviews leads to the row's cell. If `row`
    // gave null, the climb ends before it can match and the result is empty. The order is that of
    // `findAll`, which the index lookups on `rowTexts` depend on.
    template <class T>
    std::vector<T*> inRow(int index) const {
        std::vector<T*> found;
        const ui::View* cell = row(index);
        for (T* view : harness->findAll<T>())
            for (const ui::View* up = view; up; up = up->superview())
                if (up == cell) {
                    found.push_back(view);
                    break;
                }
        return found;
    }
    // Labels directly inside a button are left out, so a cancel button's title does not shift the
    // positions: 0 is the order number, 3 the amount and 4 the creation time.
    std::vector<std::string> rowTexts(int index) const {
        std::vector<std::string> texts;
        for (ui::Label* label : inRow<ui::Label>(index))
            if (!dynamic_cast<const ui::Button*>(label->superview())) texts.push_back(label->text());
        return texts;
    }
    // Finds the button by its title and may return one that is hidden, so callers that ask whether
    // cancelling is offered also check `isVisible`. Null means the row has no such button.
    ui::Button* cancelButton(int index) const {
        for (ui::Button* button : inRow<ui::Button>(index))
            if (button->title(ui::ControlState::Normal) == "取消订单") return button;
        return nullptr;
    }

    // The wall clock is set through a static call and would outlive the test that set it. Clearing
    // it here also covers a test that stopped early at a failed ASSERT.
    void TearDown() override {
        core::Date::setWallClock(nullptr);
        posttest::PostScreenTest::TearDown();
    }

    // Kept so that a test can call the screen's table callbacks directly. `open` sets it; tests
    // that push their own controller leave it null.
    std::shared_ptr<MyOrdersViewController> screen;
};

TEST_F(MyOrdersTest, StatusesAsOneTable) {
    json orders = json::array();
    // Ids are status + 1, so 1 to 6 and 8, which stay clear of 20 and 21 below. Status 7 covers a
    // number that has no name of its own.
    for (int64_t status : {0, 1, 2, 3, 4, 5, 7}) orders.push_back(order(status + 1, status));
    orders.push_back(order(20, nullptr, "待确认"));
    orders.push_back(order(21, nullptr));
    open(orders);
    EXPECT_EQ(navigation->topViewController()->title(), "我的订单");
    const auto request = backend().requests("GET", ordersPath).back();
    EXPECT_EQ(request.queryValue("page"), "1");
    EXPECT_EQ(request.queryValue("page_size"), "20");
    // The parameter must be absent altogether, not sent empty.
    EXPECT_EQ(request.queryValue("status"), std::nullopt);
    ASSERT_EQ(table().numberOfRows(0), 9);

    struct Case {
        const char* status;
        ui::Color colour;
        bool cancellable;
    };
    // Indexed by row, in the order the orders were pushed. Row 7 has no status number and shows
    // its `status_text`; rows 6 and 8 have neither a known number nor a text and fall back to
    // "未知". Status 0 alone offers cancelling.
    const Case cases[] = {
        {"待付款", AppColors::neonOrange(), true},    {"已付款", AppColors::neonGreen(), false},
        {"已发货", AppColors::neonGreen(), false},    {"已完成", AppColors::textTertiary(), false},
        {"已取消", AppColors::textTertiary(), false}, {"已退款", AppColors::textTertiary(), false},
        {"未知", AppColors::textTertiary(), false},   {"待确认", AppColors::textTertiary(), false},
        {"未知", AppColors::textTertiary(), false}, // no state number: nothing to act on
    };
    for (int index = 0; index < 9; ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(index);
        ui::Label* status = nullptr;
        for (ui::Label* label : inRow<ui::Label>(index))
            if (label->text() == c.status) status = label;
        ASSERT_TRUE(status);
        EXPECT_EQ(status->textColor(), c.colour);
        ui::Button* cancel = cancelButton(index);
        // A missing button and a hidden one both count as not cancellable.
        EXPECT_EQ(cancel && ScreenHarness::isVisible(*cancel), c.cancellable);
    }
    // The loop left the table scrolled to its last row; the picture needs it back at the top.
    table().scrollToRow({0, 0}, ui::TableViewScrollPosition::Top, false);
    harness->layout();
    EXPECT_TRUE(harness->snapshot("profile/my-orders.png"));
}

TEST_F(MyOrdersTest, CardAndDetailTexts) {
    // Four orders for four ways of being incomplete: an id alone, both amounts with all details, a
    // paid amount without a total, and a total without a paid amount.
    json bare = {{"id", 5}};
    json full = order(6, 1, "已付款");
    full["total_amount"] = "¥599.00";
    full["pay_method"] = "余额";
    full["shipping_info"] = "顺丰 SF1234";
    full["remark"] = "周末送达";
    json whole = order(7, 2);
    // A name too long for one line, so that the check of labels against the card's edges below has
    // a tall case.
    whole["product_name"] = "限量版电竞机械键盘 RGB 背光全键无冲 樱桃轴 附赠定制键帽与腕托套装";
    whole["amount"] = 99;
    whole["pay_status"] = "已支付";
    json totalOnly = {{"id", 8}, {"total_amount", "¥59.90"}};
    // Set before `open`, so that the rows are built under the fixed time.
    core::Date::setWallClock([] { return nowSeconds; });
    open(json{bare, full, whole, totalOnly});

    // Dates are written in the device's time zone.
    const std::string createdAt =
        core::DateFormatter("yyyy-MM-dd HH:mm", core::Locale("zh_CN")).format(core::Date{createdAtSeconds});
    const std::vector<std::string> bareCard = rowTexts(0);
    ASSERT_EQ(bareCard.size(), 5u);
    EXPECT_EQ(bareCard[0], "订单号: -");
    EXPECT_EQ(bareCard[2], "-");
    EXPECT_EQ(bareCard[3], "-") << "no amount: none is made up";
    EXPECT_EQ(bareCard[4], "-") << "no creation time: none is made up";
    ui::Button* bareCancel = cancelButton(0);
    EXPECT_FALSE(bareCancel && ScreenHarness::isVisible(*bareCancel)) << "no action on an order whose state is unknown";
    EXPECT_EQ(rowTexts(1)[4], core::DateFormatter("yyyy-MM-dd HH:mm").format(core::Date{createdAtSeconds}));
    EXPECT_EQ(rowTexts(1)[3], "实付 ¥299.50") << "the card shows the amount paid, under its name";
    EXPECT_EQ(rowTexts(3)[3], "商品总额 ¥59.90") << "without it, the total under its own name";
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const core::Rect card = ScreenHarness::frameInWindow(*inRow<LiquidGlassView>(index).at(0));
        for (ui::Label* label : inRow<ui::Label>(index)) {
            const core::Rect frame = ScreenHarness::frameInWindow(*label);
            EXPECT_TRUE(frame.minY() >= card.minY() && frame.maxY() <= card.maxY()) << label->text() << " on its card";
        }
    }

    struct Case {
        int row;
        std::string message;
    };
    // The expected message is compared whole, so a changed label or line order fails here. A
    // missing remark reads "—", while the other missing fields read "-".
    const Case cases[] = {
        {0, "订单号: -\n商品: -\n商品总额: -\n实付金额: -\n状态: 未知\n支付方式: -\n下单时间: -\n支付时间: -\n物流: "
            "-\n备注: —"},
        // The total before discounts and the amount paid are two figures, each under its own name:
        // the one paid is the card's.
        {1, "订单号: QV20266\n商品: 电竞机械键盘\n商品总额: ¥599.00\n实付金额: ¥299.50\n状态: 已付款\n支付方式: "
            "余额\n下单时间: " +
                createdAt + "\n支付时间: -\n物流: 顺丰 SF1234\n备注: 周末送达"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        table().tapRow({0, c.row});
        harness->advance(0.5);
        ui::AlertController* sheet = harness->alert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
        EXPECT_EQ(sheet->title(), "订单详情");
        EXPECT_EQ(sheet->message(), c.message);
        if (c.row == 1) {
            EXPECT_TRUE(harness->snapshot("profile/my-orders-detail.png"));
        }
        // The sheet has to go before the next round, or `alert()` could find the old one.
        ASSERT_TRUE(harness->chooseAlertAction("关闭"));
    }
    EXPECT_EQ(loads(), 1u) << "closing the sheet loads nothing";

    table().tapRow({0, 2});
    harness->advance(0.5);
    ASSERT_TRUE(harness->alert());
    const std::string& message = *harness->alert()->message();
    // Order 7 has an amount but no total, so the total stays "-" and 99 is written as ¥99.00. Its
    // `pay_status` takes the state line in place of "已发货", the name of its status number 2.
    EXPECT_NE(message.find("\n商品总额: -\n实付金额: ¥99.00\n状态: 已支付\n"), std::string::npos) << message;
    ASSERT_TRUE(harness->chooseAlertAction("刷新该订单状态"));
    EXPECT_FALSE(spinner().isRefreshing()) << "the sheet's reload shows no pull spinner";
    waitForRequests("GET", ordersPath, 2);
    EXPECT_EQ(backend().requests("GET", ordersPath).back().queryValue("page"), "1");
    // The reload asks for page 1 of the whole list and replaces the rows; appending would give 8.
    EXPECT_EQ(table().numberOfRows(0), 4);
}

TEST_F(MyOrdersTest, CancellingAsksFirstThenToastsAndTakesTheOrderOut) {
    open(json{order(1, 0), order(2, 0)});
    harness->tap(cancelButton(0));
    harness->advance(0.5);
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::Alert);
    EXPECT_EQ(alert->title(), "取消订单");
    EXPECT_EQ(alert->message(), "确定要取消该订单吗?");
    // Backing out of the question must send nothing. `settle` gives a stray request time to show
    // up before the check.
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    settle();
    EXPECT_TRUE(backend().requests("POST", "/order/1/cancel").empty());

    // Registered before the tap so that this attempt fails; its message is what the toast has to
    // show.
    backend().on("POST", "/order/1/cancel", MockReply::envelope(nullptr, 400, "订单状态已变更", 400));
    harness->tap(cancelButton(0));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("确定"));
    waitForRequests("POST", "/order/1/cancel", 1);
    harness->advance(0.1);
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"订单状态已变更"});
    EXPECT_EQ(table().numberOfRows(0), 2) << "a failed cancel keeps the order";
    // Lets the toast run out, so that the next `toastTexts` holds the new one alone.
    harness->advance(3);

    // Row 0 is tapped both times: once order 1 is out, order 2 has moved up into its place.
    for (int64_t id : {1, 2}) {
        SCOPED_TRACE(id);
        const std::string path = "/order/" + std::to_string(id) + "/cancel";
        backend().on("POST", path, MockReply::envelope(nullptr));
        harness->tap(cancelButton(0));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("确定"));
        // Order 1 already has the failed attempt on record, so its success is the second request;
        // for order 2 it is the first.
        waitForRequests("POST", path.c_str(), id == 1 ? 2 : 1);
        harness->advance(0.1);
        EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"订单已取消"});
        // 2 - 1 = 1 row after the first cancel and 2 - 2 = 0 after the second.
        EXPECT_EQ(table().numberOfRows(0), 2 - static_cast<int>(id));
        harness->advance(3);
    }
    EXPECT_EQ(loads(), 1u) << "a cancel reloads nothing";
}

TEST_F(MyOrdersTest, ARefreshCrossingTheFirstLoadShowsEachOrderOnce) {
    // The first load answers only once the pull's answer has landed.
    auto firstLoad = std::make_shared<testsupport::MockGate>();
    backend().on("GET", ordersPath, MockReply(MockReply::envelope(orderRange(1, 3))).heldUntil(firstLoad));
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(std::make_shared<MyOrdersViewController>(), false);
    harness->advance(0.1);
    // The first request must have reached the back end before the reply is replaced below.
    // Otherwise the first load could get the immediate answer and the two would not cross.
    ASSERT_TRUE(backend().waitForRequests(1));
    backend().on("GET", ordersPath, MockReply::envelope(orderRange(1, 3)));
    harness->pullToRefresh(table());
    waitForRequests("GET", ordersPath, 2);
    EXPECT_EQ(table().numberOfRows(0), 3) << "the pull's answer came first";
    // Releases the older answer after the newer one is in the table. It holds the same three
    // orders, so adding it would show 6 rows.
    firstLoad->open();
    settle();
    harness->advance(0.1);
    EXPECT_EQ(table().numberOfRows(0), 3) << "the first load's late answer is dropped";
    EXPECT_FALSE(spinner().isRefreshing());
    for (const auto& request : backend().requests("GET", ordersPath)) EXPECT_EQ(request.queryValue("page"), "1");
}

TEST_F(MyOrdersTest, AFailedRefreshEndsTheSpinnerAndKeepsTheRows) {
    open(orderRange(1, 2));
    // Replaced after `open`, so the first load succeeds and the pull alone fails.
    backend().on("GET", ordersPath, MockReply::envelope(nullptr, 500, "服务繁忙", 400));
    harness->pullToRefresh(table());
    waitForRequests("GET", ordersPath, 2);
    harness->advance(0.1);
    EXPECT_FALSE(spinner().isRefreshing());
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"服务繁忙"});
    EXPECT_EQ(table().numberOfRows(0), 2);
}

TEST_F(MyOrdersTest, AFullPageOrAShortOneAsksForNoFurtherPage) {
    // 20 equals the `page_size` the screen sends, so it looks as if more could follow; 19 is one
    // short of it. Neither may lead to a second request.
    for (int count : {20, 19}) {
        SCOPED_TRACE(count);
        // Without this the second round would count the first round's request, both in the wait
        // inside `open` and in `loads()`.
        backend().clearRequests();
        open(orderRange(1, count));
        ASSERT_EQ(table().numberOfRows(0), count);
        // Called for its scrolling: it brings the last row into view, and the drag then pulls 600
        // points further up, past the end of the list.
        row(count - 1);
        harness->drag({200, 700}, {200, 100});
        settle();
        harness->advance(0.5);
        EXPECT_EQ(loads(), 1u);
    }
}

TEST_F(MyOrdersTest, RowsPastTheListAreNeverRead) {
    open(orderRange(1, 3));
    // The list shrinks in the view model a turn before the table redraws: the table still counts
    // three rows when it asks.
    backend().on("GET", ordersPath, MockReply::envelope(orderRange(1, 1)));
    harness->pullToRefresh(table());
    waitForRequests("GET", ordersPath, 2);
    // Asks the screen directly for row 2 while the refreshed list holds one order. It must still
    // hand over a cell, because a table that counts three rows expects one.
    auto cell = screen->cellForRowAt(table(), {0, 2});
    ASSERT_TRUE(cell);
    screen->didSelectRowAt(table(), {0, 2});
    harness->advance(0.5);
    EXPECT_FALSE(harness->alert()) << "a row past the list opens no sheet";
    EXPECT_EQ(table().numberOfRows(0), 1);
}

TEST_F(MyOrdersTest, AFailedFirstLoadSaysWhyWithARetryInTheListsPlace) {
    backend().on("GET", ordersPath, MockReply::envelope(nullptr, 500, "订单服务繁忙"));
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(std::make_shared<MyOrdersViewController>(), false);
    harness->advance(0.1);
    waitForRequests("GET", ordersPath, 1);
    settle();
    EXPECT_TRUE(harness->shows("订单服务繁忙"));
    EXPECT_TRUE(harness->shows("重试")) << "a failure, not an empty list";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "my-orders/failed", true));
    // The working reply has to be in place before the retry is tapped, since the tap sends the
    // request.
    backend().on("GET", ordersPath, MockReply::envelope(orderRange(1, 2)));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", ordersPath, 2);
    settle();
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_EQ(table().numberOfRows(0), 2);
}

// Back on the list, it is read again: what changed meanwhile shows, and a cancel made while that
// read is out is not undone by its answer.
TEST_F(MyOrdersTest, ShownAgainItReadsAgainAndACancelOutranksTheReadOut) {
    open(orderRange(1, 2));
    auto held = std::make_shared<testsupport::MockGate>();
    // This reply serves the read made on return and still lists both orders. It stays held until
    // the cancel is through.
    backend().on("GET", ordersPath, MockReply::envelope(orderRange(1, 2)).heldUntil(held));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // Makes sure the second read is really out and waiting, so that the cancel below happens while
    // its answer is pending.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(table().numberOfRows(0), 2) << "the cards stay while the list is read again";

    backend().on("POST", "/order/1/cancel", MockReply::envelope(nullptr));
    // The list without order 1, for the read that follows the cancel.
    backend().on("GET", ordersPath, MockReply::envelope(json{order(2, 0)}));
    harness->tap(cancelButton(0));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("确定"));
    waitForRequests("POST", "/order/1/cancel", 1);
    // One read from `open`, one on return and one after the cancel. With no read pending, a cancel
    // loads nothing, as the cancelling test above checks.
    waitForRequests("GET", ordersPath, 3);
    settle();
    // Opened last, so the outdated answer arrives after the newer one. If it were applied, the
    // table would be back at 2 rows.
    held->open();
    settle();
    harness->advance(0.1);
    EXPECT_EQ(table().numberOfRows(0), 1) << "the cancelled order does not come back";
    EXPECT_FALSE(harness->findContainingText("QV20261"));
}

} // namespace
