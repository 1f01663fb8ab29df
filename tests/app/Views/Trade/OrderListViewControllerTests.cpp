/*
 * Checks the order list screen against a scripted back end: its status tabs, the cards with their
 * action buttons, pulling to refresh, opening an order, and the fresh read when the list is shown
 * again. Replies are registered before the step that triggers the request, and a count of earlier
 * list reads, taken before that step, tells when the new read has happened. The fixture's helpers
 * find the buttons and pictures of one card by climbing the view tree from each candidate up to
 * that card. Gates hold replies so that the screen can be looked at while a request is still out.
 */
#include <gtest/gtest.h>

#include "TradeFixture.h"
#include "Views/Common/LoadingView.h"
#include "Views/Trade/OrderDetailViewController.h"
#include "Views/Trade/OrderListViewController.h"
#include "Views/Trade/TradeOrderCardCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/StackView.h"

namespace {

using namespace tradetest;

constexpr const char* ordersPath = "/trade/orders";

class OrderListTest : public TradeScreenTest {
protected:
    // Expects exactly the count from before plus one as the sign of its own read, so it works
    // whatever reads the back end has already recorded.
    void open(MockReply firstLoad) {
        backend().on("GET", ordersPath, std::move(firstLoad));
        const std::size_t before = loads();
        push(std::make_shared<OrderListViewController>());
        waitForRequests("GET", ordersPath, before + 1);
    }
    std::size_t loads() { return backend().requests("GET", ordersPath).size(); }
    // The titles of the buttons in a card's action row.
    std::vector<std::string> actions(int row) const {
        std::vector<std::string> titles;
        // The search covers the whole screen, so a button belongs to the row only if the climb
        // through its superviews reaches this card. A row without such a card gives an empty list.
        if (auto* card = inRow<OrderList::TradeOrderCardCell>(0, row))
            for (auto* button : harness->findAll<ui::Button>())
                for (const ui::View* up = button; up; up = up->superview())
                    if (up == card) {
                        titles.push_back(button->title(ui::ControlState::Normal).value_or(""));
                        break;
                    }
        return titles;
    }
    // Counts pictures that lie in the row's card and sit directly in a stack view; an image placed
    // elsewhere in the card is left out.
    std::size_t thumbnails(int row) const {
        std::size_t count = 0;
        auto* card = inRow<OrderList::TradeOrderCardCell>(0, row);
        for (auto* image : harness->findAll<ui::ImageView>())
            for (const ui::View* up = image; up; up = up->superview())
                if (up == card && dynamic_cast<const ui::StackView*>(image->superview())) {
                    ++count;
                    break;
                }
        return count;
    }
    // The same title can appear in several cards and outside them, so the match is tied to the row
    // by climbing to its card. Null means that the card has no such button, and tests use that to
    // check that an action is not offered.
    ui::Button* actionButton(int row, const std::string& title) const {
        auto* card = inRow<OrderList::TradeOrderCardCell>(0, row);
        for (ui::View* view : harness->findAllByText(title))
            for (const ui::View* up = view; up; up = up->superview())
                if (up == card) return dynamic_cast<ui::Button*>(view);
        return nullptr;
    }
};

TEST_F(OrderListTest, EachTabAsksForItsStatus) {
    open(mall::ok(mall::orders(1, 2)));
    EXPECT_EQ(navigation->topViewController()->title(), "我的订单");
    auto first = backend().requests("GET", ordersPath).back();
    EXPECT_EQ(first.queryValue("page"), "1");
    EXPECT_EQ(first.queryValue("page_size"), "20");
    // The tab for all orders leaves the parameter out altogether rather than sending an empty or
    // special value.
    EXPECT_FALSE(first.queryValue("status"));
    EXPECT_TRUE(dynamic_cast<ui::Button*>(harness->findByText("全部"))->isSelected());

    // The missing value in the last pair compares equal to a request without a status parameter.
    // Coming last, it also shows that going back to all orders drops the filter the tab before it
    // had set.
    const std::pair<const char*, std::optional<std::string>> tabs[] = {
        {"待付款", "0"}, {"待发货", "1"}, {"待收货", "2"}, {"已完成", "3"}, {"已退款", "5"}, {"全部", std::nullopt}};
    for (const auto& [tab, status] : tabs) {
        SCOPED_TRACE(tab);
        const std::size_t before = loads();
        harness->tap(tab);
        waitForRequests("GET", ordersPath, before + 1);
        const auto request = backend().requests("GET", ordersPath).back();
        EXPECT_EQ(request.queryValue("status"), status);
        EXPECT_EQ(request.queryValue("page"), "1");
        // Exactly one of the six tabs may be selected: the one just tapped, with the previous one
        // cleared.
        for (const char* other : {"全部", "待付款", "待发货", "待收货", "已完成", "已退款"})
            EXPECT_EQ(dynamic_cast<ui::Button*>(harness->findByText(other))->isSelected(), std::string(other) == tab);
    }
}

TEST_F(OrderListTest, CardsShowTheirLinesAndTheButtonsOfTheirStatus) {
    json orders = json::array();
    const int64_t statuses[] = {0, 1, 2, 3, 4, 5, 9};
    // The id is the status plus one, so status 0 becomes order 1 with the number T1. Rows follow
    // the order of the statuses, which makes row 6 the one with status 9. Only the first order has
    // five lines.
    for (int64_t status : statuses) orders.push_back(mall::order(status + 1, status, status == 0 ? 5 : 2, 99.5));
    // Row 1 loses its status words and row 2 its lines, to check the card's fallbacks for both.
    orders[1].erase("status_text");
    orders[2].erase("items");
    open(mall::ok(orders));
    // Indexed by row. Only an unpaid order can be cancelled or paid, statuses 1 and 2 can ask for
    // a refund, status 3 can be reviewed, and 4, 5 and the unlisted 9 offer nothing.
    const std::vector<std::string> expected[] = {
        {"取消订单", "去付款"}, {"申请退款"}, {"申请退款"}, {"评价"}, {}, {}, {}};
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(actions(row), expected[row]);
    }
    // Five lines of 1 to 5 pieces, and what was paid, under the name the order's page gives it; a
    // status without the back end's words reads as its number's name, never as another state.
    EXPECT_EQ(rowTexts(0, 0),
              (std::vector<std::string>{"订单号: T1", "待付款", "共15件商品 实付:¥80.00", "取消订单", "去付款"}));
    // Five lines still give three pictures, so the card caps them, while the piece count above
    // takes in all five lines.
    EXPECT_EQ(thumbnails(0), 3u);
    EXPECT_EQ(rowTexts(0, 1).at(1), "已付款");
    // An order without its lines counts zero pieces but keeps the amount paid, which comes from
    // the order itself.
    EXPECT_EQ(rowTexts(0, 2).at(2), "共0件商品 实付:¥80.00");
    EXPECT_EQ(thumbnails(2), 0u);
    EXPECT_TRUE(harness->snapshot("trade/order-list.png"));

    // The first card's cell, reused for a completed order, keeps nothing of the pending one.
    backend().on("GET", ordersPath, mall::ok(json{mall::order(50, 3, 1)}));
    harness->tap("已完成");
    waitForRequests("GET", ordersPath, 2);
    // Buttons and pictures left over from the earlier order would show up here: two old titles
    // beside the new one, or three pictures where one line gives one.
    EXPECT_EQ(actions(0), std::vector<std::string>{"评价"});
    EXPECT_EQ(thumbnails(0), 1u);
}

TEST_F(OrderListTest, ActionsSendTheirRequestOnceAndReloadOnSuccess) {
    // The ids are the row numbers plus one, which the path check in the loop relies on.
    open(mall::ok(json{mall::order(1, 0), mall::order(2, 1)}));
    struct Case {
        const char* button;
        int row;
        const char* path;
        json body;
        const char* toast;
    };
    // Paying and cancelling need the unpaid order in row 0, the refund needs the paid one in row
    // 1. Cancelling sends an empty object as its body, not an absent one.
    const Case cases[] = {
        {"去付款", 0, "/trade/orders/{id}/pay", json{{"pay_method", "balance"}}, "支付成功"},
        {"取消订单", 0, "/trade/orders/{id}/cancel", json::object(), "订单已取消"},
        {"申请退款", 1, "/trade/orders/{id}/refund", json{{"reason", "申请退款"}}, "退款申请已提交"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The reload brings back the same two orders with their statuses unchanged, so the next
        // case still finds its button in its row.
        backend().on("GET", ordersPath, mall::ok(json{mall::order(1, 0), mall::order(2, 1)}));
        auto done = std::make_shared<testsupport::MockGate>();
        backend().on("POST", c.path, MockReply(mall::done()).heldUntil(done));
        const std::size_t before = loads();
        // The pointer is looked up anew for each case because the reload between cases can rebuild
        // the cards.
        ui::Button* button = actionButton(c.row, c.button);
        harness->tap(button);
        // Once the first reply is held the action is known to be under way, so the next tap tests
        // the guard against repeats.
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        harness->tap(button);
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(backend().requests("POST", c.path).size(), 1u);
        done->open();
        waitForRequests("POST", c.path, 1);
        waitForRequests("GET", ordersPath, before + 1);
        const auto sent = backend().requests("POST", c.path);
        ASSERT_EQ(sent.size(), 1u) << "the second tap is ignored";
        // Swaps the four characters of the placeholder for the order's id: row 1 with the refund
        // path gives /trade/orders/2/refund.
        EXPECT_EQ(sent[0].path,
                  std::string(c.path).replace(std::string(c.path).find("{id}"), 4, std::to_string(c.row + 1)));
        EXPECT_EQ(sent[0].json(), c.body);
        EXPECT_TRUE(toastShows(c.toast));
        // The next case looks up its button in these rows, so it must not start before they are
        // back.
        waitFor([&] { return table() && table()->numberOfRows(0) == 2; }, "the reload");
    }

    backend().on("POST", "/trade/orders/{id}/pay", mall::failure("余额不足"));
    const std::size_t before = loads();
    harness->tap(actionButton(0, "去付款"));
    // Two, because the payment in the loop above is counted as well.
    waitForRequests("POST", "/trade/orders/{id}/pay", 2);
    EXPECT_TRUE(toastShows("余额不足"));
    EXPECT_EQ(loads(), before) << "a failure reloads nothing";
}

// A pull that fails keeps the cards the tab showed, says why, and puts no failure page over them.
TEST_F(OrderListTest, AFailedPullKeepsTheCardsAndSaysWhy) {
    open(mall::ok(json{mall::order(1, 0), mall::order(2, 0)}));
    ASSERT_TRUE(actionButton(0, "去付款"));
    // The same table is asked again after the failed pull, so the check also relies on the screen
    // keeping its table instead of building a new one.
    ui::TableView* list = table();
    backend().on("GET", ordersPath, mall::failure("网络错误"));
    harness->pullToRefresh(*list);
    waitForRequests("GET", ordersPath, 2);
    EXPECT_TRUE(toastShows("网络错误"));
    // Lets late changes to the screen happen before checking that the cards survived.
    settle();
    EXPECT_EQ(list->numberOfRows(0), 2) << "what loaded before stays";
    EXPECT_TRUE(actionButton(0, "去付款"));
    EXPECT_FALSE(shows("加载失败，请重试"));
}

TEST_F(OrderListTest, ARowPastTheListOpensNothingAndACardOpensItsDetail) {
    open(mall::ok(json{mall::order(1, 0), mall::order(2, 3)}));
    table()->tapRow({0, 1});
    harness->advance(1);
    auto* detail = navigation->topViewController();
    EXPECT_TRUE(dynamic_cast<OrderDetailViewController*>(detail));

    // Back on the tab, it is read again: one order is left.
    backend().on("GET", ordersPath, mall::ok(json{mall::order(1, 0)}));
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", ordersPath, 2);
    settle();
    ui::TableView* list = table();
    EXPECT_EQ(list->numberOfRows(0), 1);
    // Asks for row 1 although the list now holds one order, so the screen has to answer for a row
    // past its end without reading there.
    list->reloadRows({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::None);
    harness->layout();
    list->tapRow({0, 1});
    harness->advance(1);
    // Two controllers are the list and the one beneath it; an opened detail page would make three.
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a row past the list opens nothing";

    backend().on("GET", ordersPath, mall::ok(json::array()));
    const std::size_t readsBefore = backend().requests("GET", ordersPath).size();
    harness->tap("全部");
    waitForRequests("GET", ordersPath, readsBefore + 1);
    EXPECT_TRUE(shows("暂无订单"));
    EXPECT_TRUE(shows("去下单吧"));
}

// Shown again, the list reads its orders again: an order paid on its own page no longer reads as
// unpaid with a pay button.
TEST_F(OrderListTest, ShownAgainItShowsWhatTheOrdersPageChanged) {
    open(mall::ok(json{mall::order(1, 0)}));
    ASSERT_TRUE(actionButton(0, "去付款"));
    // The list's card and the detail page read different paths, so the order needs a reply of its
    // own here.
    backend().on("GET", "/trade/orders/{id}", mall::ok(mall::order(1, 0)));
    table()->tapRow({0, 0});
    harness->advance(1);
    ASSERT_TRUE(dynamic_cast<OrderDetailViewController*>(navigation->topViewController()));
    settle();

    backend().on("POST", "/trade/orders/{id}/pay", mall::done());
    // After the payment the detail page reads its order again and the list does so when shown;
    // both must answer with status 1 before the tap sets this going.
    backend().on("GET", "/trade/orders/{id}", mall::ok(mall::order(1, 1)));
    backend().on("GET", ordersPath, mall::ok(json{mall::order(1, 1)}));
    harness->tap("立即付款");
    waitForRequests("POST", "/trade/orders/{id}/pay", 1);
    waitFor([&] { return toastShows("支付成功"); }, "the payment");
    // Taken just before the pop, so the wait below is met by the read that showing the list
    // causes.
    const std::size_t before = loads();
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", ordersPath, before + 1);
    EXPECT_EQ(rowTexts(0, 0).at(1), "已付款");
    EXPECT_FALSE(actionButton(0, "去付款")) << "a paid order offers no payment";
}

// An order paid on its detail page no longer offers to be paid once the list shows again: the tab
// is read again, quietly (the cards stay meanwhile, with no overlay and no word of a failure), and
// its answer replaces them.
TEST_F(OrderListTest, ShownAgainTheTabIsReadAgainQuietly) {
    open(mall::ok(json{mall::order(1, 0)}));
    settle();
    ASSERT_TRUE(actionButton(0, "去付款"));
    table()->tapRow({0, 0});
    harness->advance(1);
    ASSERT_TRUE(dynamic_cast<OrderDetailViewController*>(navigation->topViewController()));

    auto gate = std::make_shared<MockGate>();
    // Holding the paid answer keeps the tab in the state between being shown and being updated,
    // where the old card must still stand.
    backend().on("GET", ordersPath, mall::ok(json{mall::order(1, 1)}).heldUntil(gate));
    navigation->popViewController(false);
    harness->advance(0.5);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_TRUE(actionButton(0, "去付款")) << "the cards stay while the tab is read again";
    EXPECT_FALSE(harness->find<LoadingView>()) << "no overlay";
    gate->open();
    settle();
    EXPECT_FALSE(actionButton(0, "去付款")) << "the paid order is shown paid";
    EXPECT_EQ(table()->numberOfRows(0), 1);

    // Read again and failing: the cards stay, and nothing is said.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    backend().on("GET", ordersPath, mall::failure("网络错误"));
    navigation->popViewController(false);
    harness->advance(0.5);
    // The third read: the first load, the return from the detail page, and this failing one.
    waitForRequests("GET", ordersPath, 3);
    settle();
    EXPECT_FALSE(toastShows("网络错误"));
    EXPECT_EQ(table()->numberOfRows(0), 1);
    EXPECT_FALSE(shows("加载失败，请重试"));
}

} // namespace
