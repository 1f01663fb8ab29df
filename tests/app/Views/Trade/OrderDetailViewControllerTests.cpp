/*
 * Drives the order detail screen against a scripted back end and checks what it shows for an
 * order, when it offers payment and what a payment changes. A test first registers the reply for
 * the order's GET, then pushes a screen for order 5, then waits until that read has been recorded,
 * because the screen starts reading once it is pushed. Payment tests also script the POST, and
 * hold replies behind a gate where the state in between matters. The recorded requests serve both
 * for waiting and for checking paths and bodies.
 */
#include <gtest/gtest.h>

#include "TradeFixture.h"
#include "Views/Trade/OrderDetailViewController.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

using namespace tradetest;

constexpr const char* orderPath = "/trade/orders/{id}";
constexpr const char* payPath = "/trade/orders/{id}/pay";

class OrderDetailTest : public TradeScreenTest {
protected:
    // Counts the recorded reads before pushing and waits for one more, so a test can call it
    // repeatedly: a second screen is not taken as loaded because of the first one's read.
    void open(MockReply reply) {
        backend().on("GET", orderPath, std::move(reply));
        const std::size_t before = backend().requests("GET", orderPath).size();
        push(std::make_shared<OrderDetailViewController>(5));
        waitForRequests("GET", orderPath, before + 1);
    }
    bool payBarShows() const { return harness->findByText("立即付款") != nullptr; }
};

TEST_F(OrderDetailTest, ShowsTheOrdersRowsAndAmounts) {
    json order = mall::order(5, 0, 2, 100, 80);
    order["items"][0]["price"] = 12.5;
    order["items"][0]["quantity"] = 3;
    open(mall::ok(order));
    EXPECT_EQ(backend().requests("GET", orderPath)[0].path, "/trade/orders/5");
    EXPECT_EQ(navigation->topViewController()->title(), "订单详情");
    EXPECT_EQ(rowTexts(0, 0), (std::vector<std::string>{"待付款", "订单号: T5"}));
    EXPECT_EQ(rowTexts(1, 0), (std::vector<std::string>{"张三", "13800000001", "广东省深圳市南山区科技园1号"}));
    ASSERT_EQ(table()->numberOfRows(2), 2);
    EXPECT_EQ(rowTexts(2, 0), (std::vector<std::string>{"电竞机械键盘", "¥12.50", "x3"}));
    EXPECT_EQ(rowTexts(2, 1), (std::vector<std::string>{"游戏耳机", "¥10.00", "x2"}));
    // Labels and amounts alternate, which puts the discount's amount at index 5. It comes from the
    // total less the payable sum: 100 - 80 = 20, shown with a minus.
    EXPECT_EQ(rowTexts(3, 0), (std::vector<std::string>{"商品总额", "¥100.00", "运费", "¥0.00", "优惠", "-¥20.00",
                                                        "实付金额", "¥80.00"}));
    EXPECT_TRUE(payBarShows());
    EXPECT_TRUE(harness->snapshot("trade/order-detail.png"));

    // Without the back end's words the status reads as its number's name, as the list's card does.
    order.erase("status_text");
    order["status"] = 2;
    open(mall::ok(order));
    EXPECT_EQ(rowTexts(0, 0).at(0), "已发货");
}

TEST_F(OrderDetailTest, TheDiscountIsWhatTheOrderSaved) {
    struct Case {
        double total, payable;
        const char* discount;
    };
    // The sign belongs to the rounded amount: 100 - 99.999 leaves 0.001, which reads as a plain
    // zero without a minus. A payable sum above the total, 80 against 100, turns the sign to plus.
    const Case cases[] = {{100, 80, "-¥20.00"}, {100, 100, "¥0.00"}, {100, 99.999, "¥0.00"}, {80, 100, "+¥20.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discount);
        open(mall::ok(mall::order(5, 0, 2, c.total, c.payable)));
        EXPECT_EQ(rowTexts(3, 0).at(5), c.discount);
    }
}

TEST_F(OrderDetailTest, ThePayBarShowsOnlyForALoadedUnpaidOrder) {
    // Status 0 is the unpaid one; 9 stands for a number outside the run of 0 to 5 and must not
    // bring up the bar either.
    for (int64_t status : {0, 1, 2, 3, 4, 5, 9}) {
        SCOPED_TRACE(status);
        open(mall::ok(mall::order(5, status)));
        EXPECT_EQ(payBarShows(), status == 0);
    }
}

TEST_F(OrderDetailTest, NothingCanBePaidBeforeALoadOrAfterAFailedOne) {
    // The order is held until the screen has been looked at while it loads, however slowly the
    // machine gets there.
    const auto loaded = std::make_shared<testsupport::MockGate>();
    backend().on("GET", orderPath, MockReply(mall::ok(mall::order(5, 0))).heldUntil(loaded));
    push(std::make_shared<OrderDetailViewController>(5));
    EXPECT_FALSE(payBarShows()) << "while the order loads";
    waitForRequests("GET", orderPath, 1);
    EXPECT_FALSE(payBarShows()) << "while the order loads";
    loaded->open();
    waitFor([&] { return payBarShows(); }, "the order");

    open(mall::failure("订单不存在"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_FALSE(payBarShows());
    // A missing table and a hidden one both pass, since either way no order rows are on view.
    EXPECT_FALSE(table() && ScreenHarness::isVisible(*table())) << "no order of unknown status and zero amounts";
    EXPECT_TRUE(shows("加载失败，请重试"));
    EXPECT_TRUE(shows("重试"));
}

TEST_F(OrderDetailTest, ADoubleTapPaysOnceAndTheOrderLoadsAgain) {
    // The replies are used in order: unpaid for the first read, paid for the second. The status
    // text can therefore change only through the reload after the payment.
    backend().on("GET", orderPath, std::vector<MockReply>{mall::ok(mall::order(5, 0)), mall::ok(mall::order(5, 1))});
    push(std::make_shared<OrderDetailViewController>(5));
    waitForRequests("GET", orderPath, 1);
    auto paid = std::make_shared<testsupport::MockGate>();
    backend().on("POST", payPath, MockReply(mall::done()).heldUntil(paid));
    harness->tap("立即付款");
    // The first payment must be out before the second tap, or the test would not cover a tap made
    // during a payment.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap("立即付款");
    // Gives a wrongly sent second POST time to be recorded before the count is taken.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", payPath).size(), 1u);
    paid->open();
    waitForRequests("POST", payPath, 1);
    waitForRequests("GET", orderPath, 2);
    EXPECT_EQ(backend().requests("POST", payPath).size(), 1u);
    EXPECT_EQ(backend().requests("POST", payPath)[0].path, "/trade/orders/5/pay");
    EXPECT_EQ(backend().requests("POST", payPath)[0].json()["pay_method"], "balance");
    EXPECT_TRUE(toastShows("支付成功"));
    EXPECT_EQ(rowTexts(0, 0).at(0), "已付款");
    EXPECT_FALSE(payBarShows());
}

TEST_F(OrderDetailTest, AFailedPaymentKeepsTheBar) {
    open(mall::ok(mall::order(5, 0)));
    backend().on("POST", payPath, mall::failure("余额不足"));
    harness->tap("立即付款");
    waitForRequests("POST", payPath, 1);
    EXPECT_TRUE(toastShows("余额不足"));
    EXPECT_TRUE(payBarShows());
    EXPECT_EQ(backend().requests("GET", orderPath).size(), 1u) << "nothing is reloaded";
}

} // namespace
