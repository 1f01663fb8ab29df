#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RechargeFixture.h"
#include "Views/Common/LoadingView.h"
#include "Views/Recharge/RechargeSuccessViewController.h"
#include "Views/Recharge/RechargeViewController.h"
#include "support/StateSnapshots.h"

namespace {

using namespace rechargetest;
using Decision = services::PaymentQueue::Decision;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// Forty characters, as a long method name reads.
constexpr const char* longMethodName = "Apple Pay 企业对公账户专用通道（仅限已完成实名认证的公会与俱乐部使用）";

// The recharge centre in the states users meet: long names and ten-digit figures, and a store
// payment cancelled, failed or not taken by the back end.
class RechargeStatesTest : public RechargeScreenTest {
protected:
    void SetUp() override
    {
        RechargeScreenTest::SetUp();
        receipts = std::make_unique<samples::ReceiptCheckingBackend>(backend());
    }

    void openCentre(MockReply balance, MockReply amounts, MockReply methods)
    {
        backend().on("GET", "/user/balance", std::move(balance));
        backend().on("GET", "/recharge/amounts", std::move(amounts));
        backend().on("GET", "/recharge/payment-methods", std::move(methods));
        push(std::make_shared<RechargeViewController>());
        EXPECT_TRUE(waitThroughRetries(*harness, [&] { return !harness->find<LoadingView>(); }))
            << "the overlay ends";
    }
    // The centre offering 6 yuan with Apple Pay, the amount chosen; orders are made as 42.
    void openCentreReadyToPay(std::vector<MockReply> statuses = {MockReply::envelope(samples::order(42, 1))})
    {
        backend().on("POST", "/recharge/orders", MockReply::envelope(samples::order(42, 0)));
        backend().on("GET", "/recharge/orders/{id}", std::move(statuses));
        openCentre(MockReply::envelope(samples::balance(100)), MockReply::envelope(json::array({samples::amount(3, 6)})),
                   MockReply::envelope(json::array({samples::method(9, "Apple Pay")})));
        ASSERT_TRUE(harness->tap("¥6"));
    }
    ui::View* confirmButton() const { return harness->findContainingText("确认支付 ¥6(Apple Pay)"); }
    void confirmAndWaitFor(const std::string& toast)
    {
        ASSERT_TRUE(confirmButton());
        ASSERT_TRUE(harness->tap(confirmButton()));
        waitFor([&] { return toastShows(toast); }, toast.c_str());
    }
    // After a payment that did not go through: no overlay, the choice and the button as they
    // were, ready for another try.
    void expectReadyForAnotherTry()
    {
        EXPECT_FALSE(harness->find<LoadingView>());
        ASSERT_TRUE(confirmButton()) << "the choice stays";
        EXPECT_TRUE(ScreenHarness::isEnabled(*confirmButton()));
        EXPECT_TRUE(shows("100")) << "the balance is not touched";
        EXPECT_FALSE(toastShows("充值成功"));
    }

    std::unique_ptr<samples::ReceiptCheckingBackend> receipts;
};

TEST_F(RechargeStatesTest, CentreWithLongNamesAndTenDigitFigures)
{
    openCentre(MockReply::envelope(samples::balance(9876543210.0)),
               MockReply::envelope(json::array({samples::amount(1, 99999999, 9999999), samples::amount(2, 6),
                                                 samples::amount(3, 648.88, 128)})),
               MockReply::envelope(json::array({samples::method(9, longMethodName), samples::method(2, "支付宝")})));
    EXPECT_TRUE(shows("9,876,543,210"));
    ASSERT_TRUE(harness->tap("¥99999999"));
    EXPECT_TRUE(harness->findContainingText(std::string("确认支付 ¥99999999(") + longMethodName + ")"));
    EXPECT_TRUE(snapshotState(*harness, "recharge/centre-long", true));
}

TEST_F(RechargeStatesTest, CentrePaymentCancelledOrFailed)
{
    struct Case {
        const char* name;
        Decision decision;
        const char* toast;
    };
    const Case cases[] = {
        {"recharge/centre-payment-cancelled", Decision::cancel, "已取消支付"},
        {"recharge/centre-payment-failed", Decision::fail, "支付失败:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        harness->advance(1);
        decision = c.decision;
        openCentreReadyToPay();
        confirmAndWaitFor(c.toast);
        expectReadyForAnotherTry();
        EXPECT_TRUE(snapshotState(*harness, c.name, c.decision == Decision::fail));
        harness->advance(RechargeViewController::pollInterval * 2);
        settle();
        EXPECT_TRUE(backend().requests("GET", "/recharge/orders/{id}").empty()) << "nothing to poll";
        goBack();
    }
}

TEST_F(RechargeStatesTest, CentreReceiptTheBackEndDoesNotTake)
{
    // The store took the money but the back end refuses the receipt and then closes the order:
    // the user hears that it failed, and nothing is credited.
    receipts->setRefusing(true);
    openCentreReadyToPay({MockReply::envelope(samples::order(42, 3))});
    confirmAndWaitFor("支付成功,正在到账…");
    EXPECT_EQ(receipts->verifiedOrders(), std::vector<int64_t>{42});
    EXPECT_TRUE(receipts->creditedOrders().empty());
    harness->advance(RechargeViewController::pollInterval);
    waitForRequests("GET", "/recharge/orders/{id}", 1);
    waitFor([&] { return toastShows("支付失败"); }, "the failure");
    expectReadyForAnotherTry();
    EXPECT_TRUE(snapshotState(*harness, "recharge/centre-receipt-refused"));
}

TEST_F(RechargeStatesTest, SuccessPageWithTenDigitFigures)
{
    auto screen = std::make_shared<RechargeSuccessViewController>();
    screen->amount = 9999999999.99;
    screen->balance = 1234567890.5;
    push(screen);
    EXPECT_TRUE(shows("充值成功 ¥9999999999.99"));
    EXPECT_TRUE(shows("当前余额: ¥1234567890.5"));
    EXPECT_TRUE(snapshotState(*harness, "recharge/success-long", true));
}

} // namespace
