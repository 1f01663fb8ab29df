/*
 * Drives the cart screen through taps against a mocked back end and checks what it shows against
 * the requests it sent. Opening the screen costs two cart reads, so the first reload a test causes
 * is request number three. Replies may be swapped once the screen is open, and some are held
 * behind a gate, which fixes the order in which a change and a read meet. The waits on request
 * counts keep a check from running before the screen has asked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TradeFixture.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Trade/CartViewController.h"
#include "Views/Trade/OrderConfirmViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"

namespace {

using namespace tradetest;

constexpr const char* cartPath = "/trade/cart";
constexpr const char* linePath = "/trade/cart/{id}";

class CartTest : public TradeScreenTest {
protected:
    void open(std::vector<MockReply> replies) {
        // The replies have to be in place before the screen is shown, since showing it starts the
        // reads. A list of one reply answers both of them, and later reads too, until another is
        // registered.
        backend().on("GET", cartPath, std::move(replies));
        // Counted before the screen is shown, so that a second open() in one test waits for two
        // further reads and is not satisfied by the earlier ones.
        const std::size_t before = requestsFor("GET", cartPath);
        show(std::make_shared<CartViewController>());
        waitForRequests("GET", cartPath, before + 2);
    }
    std::string total() const {
        // Reads the amount by position: the third subview of the bar that holds the 合计: label.
        // Reordering the bar's subviews breaks this helper, though the screen may look the same.
        return ScreenHarness::text(*harness->findByText("合计:")->superview()->subviews()[2]).value_or("");
    }
    // Gives null when the view found by that text is not itself a button.
    ui::Button* selectAll() const { return dynamic_cast<ui::Button*>(harness->findByText("全选")); }
    std::size_t requestsFor(const char* method, const char* path) { return backend().requests(method, path).size(); }
};

TEST_F(CartTest, RowsAndTheBarShowTheSelectedLines) {
    open({mall::ok(json{mall::cartLine(1, 11, "机械键盘", 12.5, 2), mall::cartLine(2, 12, "", 3, 3)})});
    EXPECT_EQ(navigation->topViewController()->title(), "购物车");
    EXPECT_EQ(requestsFor("GET", cartPath), 2u) << "once when the view loads, once as it appears";
    ASSERT_EQ(table()->numberOfRows(0), 2);
    EXPECT_EQ(rowTexts(0, 0), (std::vector<std::string>{"机械键盘", "¥12.50", "2"}));
    // The second line has an empty name, for which the row shows 商品.
    EXPECT_EQ(rowTexts(0, 1), (std::vector<std::string>{"商品", "¥3.00", "3"}));
    // 12.50 × 2 + 3.00 × 3 = 34.00, both lines being selected.
    EXPECT_EQ(total(), "¥34.00");
    EXPECT_TRUE(shows("去结算(2)")) << "lines, not units";
    EXPECT_TRUE(selectAll()->isSelected());
    EXPECT_TRUE(harness->snapshot("trade/cart.png"));

    harness->tap("全选");
    EXPECT_TRUE(toastShows("全选功能开发中"));
    harness->tap(inRow<ui::Button>(0, 0, "cart.select"));
    EXPECT_TRUE(inRow<ui::Button>(0, 0, "cart.select")->isSelected()) << "the circle keeps the server's selection";
    EXPECT_EQ(total(), "¥34.00");
}

TEST_F(CartTest, TheStepperSendsEachChangeAndNeverGoesBelowOne) {
    open({mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1)})});
    backend().on("PUT", linePath, mall::done());
    harness->tap(inRow<ui::Button>(0, 0, "cart.minus"));
    // Gives a request time to go out, without which the count of zero below would prove nothing.
    settle();
    EXPECT_EQ(requestsFor("PUT", linePath), 0u);
    harness->tap(inRow<ui::Button>(0, 0, "cart.plus"));
    // Read straight after the tap, with no wait for the PUT, so the total has to come from the
    // screen's own quantity.
    EXPECT_EQ(total(), "¥20.00") << "at once";
    harness->tap(inRow<ui::Button>(0, 0, "cart.plus"));
    waitForRequests("PUT", linePath, 2);
    const auto puts = backend().requests("PUT", linePath);
    EXPECT_EQ(puts[0].json()["quantity"], 2);
    // The second tap counts on from the quantity on screen, 2, and each request carries the
    // resulting quantity, not the step.
    EXPECT_EQ(puts[1].json()["quantity"], 3);
    EXPECT_EQ(puts[1].path, "/trade/cart/1");
    EXPECT_EQ(rowTexts(0, 0).at(2), "3");
    EXPECT_EQ(total(), "¥30.00");
}

TEST_F(CartTest, AFailedQuantityChangeBringsBackTheServersCart) {
    open({mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1)})});
    backend().on("PUT", linePath, mall::failure("库存不足"));
    harness->tap(inRow<ui::Button>(0, 0, "cart.plus"));
    // Two reads came from opening the screen; the third follows the refusal. It is answered by the
    // reply given to open(), whose quantity is still 1.
    waitForRequests("GET", cartPath, 3);
    EXPECT_TRUE(toastShows("库存不足"));
    EXPECT_EQ(rowTexts(0, 0).at(2), "1");
    EXPECT_EQ(total(), "¥10.00");
}

// A quantity the server refused goes back to what the line held, at once, even when the read of the
// cart after it fails too (at once: the back end's own failure, which the road does not ask for
// again); the refusal stays said, that read's failure saying nothing over it, and the cart stays,
// never its failure page.
TEST_F(CartTest, ARefusedQuantityGoesBackEvenWhenTheReadAfterItFails) {
    open({mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1)})});
    // Registered after open(), so that the first two reads succeed and only the one after the
    // refusal fails.
    backend().on("GET", cartPath, MockReply::envelope(nullptr, 500, "服务器错误"));
    backend().on("PUT", linePath, MockReply::envelope(nullptr, 409, "库存不足", 409));
    harness->tap(inRow<ui::Button>(0, 0, "cart.plus"));
    waitForRequests("GET", cartPath, 3);
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Leaves time for a late toast from the failed read to appear before the checks on which words
    // are shown.
    harness->advance(0.5);
    EXPECT_TRUE(toastShows("库存不足"));
    EXPECT_FALSE(toastShows("服务器错误")) << "the quiet read's failure over the refusal";
    EXPECT_EQ(rowTexts(0, 0).at(2), "1");
    EXPECT_EQ(total(), "¥10.00");
    EXPECT_TRUE(shows("去结算(1)"));
    EXPECT_FALSE(shows("重试")) << "the cart shown is no failed load";
}

// A read of the cart that started before a quantity was taken (the screen shown again meanwhile)
// is dropped when it comes, and the cart read again: the quantity the server took stays.
TEST_F(CartTest, AReadOlderThanAQuantityDoesNotTakeItBack) {
    open({mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1)})});
    auto late = std::make_shared<testsupport::MockGate>();
    // The first reply is the stale one, quantity 1, and stays held; the second is what a repeated
    // read gets, quantity 2.
    backend().on("GET", cartPath,
                 std::vector<MockReply>{MockReply(mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1)})).heldUntil(late),
                                        mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 2)})});
    // Covering the cart with a blank screen and uncovering it makes it appear again, which starts
    // the read that is held.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("PUT", linePath, mall::done());
    harness->tap(inRow<ui::Button>(0, 0, "cart.plus"));
    waitForRequests("PUT", linePath, 1);
    // Opened only after the PUT has been recorded, so the reply arrives later than a change it
    // knows nothing of.
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(rowTexts(0, 0).at(2), "2");
    EXPECT_EQ(total(), "¥20.00");
}

TEST_F(CartTest, ADeleteReloadsTheCartAndTheLastOneLeavesTheEmptyState) {
    open({mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1), mall::cartLine(2, 12, "键盘", 20, 1)})});
    auto removed = std::make_shared<testsupport::MockGate>();
    // The first removal fails and the second succeeds, but only when the gate opens, which leaves
    // room for a second tap in between.
    backend().on("DELETE", linePath,
                 std::vector<MockReply>{mall::failure("删除失败"), MockReply(mall::done()).heldUntil(removed)});
    harness->tap(inRow<ui::Button>(0, 0, "cart.delete"));
    waitForRequests("DELETE", linePath, 1);
    EXPECT_TRUE(toastShows("删除失败"));
    EXPECT_EQ(table()->numberOfRows(0), 2) << "the row stays";

    // The reload answers once the rows have been looked at.
    auto reload = std::make_shared<testsupport::MockGate>();
    backend().on("GET", cartPath, MockReply(mall::ok(json::array())).heldUntil(reload));
    harness->tap(inRow<ui::Button>(0, 1, "cart.delete"));
    // Tapped again while the first removal is still held; the count of two at the end is the
    // failed removal plus one for this row.
    harness->tap(inRow<ui::Button>(0, 1, "cart.delete"));
    removed->open();
    // The reload goes out once the removal has come back.
    waitForRequests("GET", cartPath, 3);
    EXPECT_EQ(backend().requests("DELETE", linePath).back().path, "/trade/cart/2");
    // The reload is still held here, so the missing row can only come from the screen dropping it
    // itself.
    EXPECT_EQ(table()->numberOfRows(0), 1) << "the rows follow the list before the reload comes";
    EXPECT_EQ(rowTexts(0, 0).at(0), "鼠标");
    reload->open();
    waitFor([&] { return shows("购物车空空"); }, "the empty state");
    EXPECT_EQ(requestsFor("DELETE", linePath), 2u) << "the second tap came while the removal was out";
    EXPECT_TRUE(shows("去逛逛吧"));
    EXPECT_FALSE(shows("去结算(0)")) << "the bar goes with the table";
    EXPECT_FALSE(table()) << "the table is hidden";
}

TEST_F(CartTest, CheckoutNeedsASelectedLine) {
    open({mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1, false)})});
    EXPECT_TRUE(shows("去结算(0)"));
    EXPECT_FALSE(selectAll()->isSelected());
    harness->tap("去结算(0)");
    EXPECT_TRUE(toastShows("请选择商品"));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // The same line, now selected, opened afresh within the same test.
    open({mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1)})});
    harness->tap("去结算(1)");
    harness->advance(1);
    EXPECT_TRUE(dynamic_cast<OrderConfirmViewController*>(navigation->topViewController()));
}

} // namespace
