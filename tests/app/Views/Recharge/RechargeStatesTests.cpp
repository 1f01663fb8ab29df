/*
 * Takes the recharge screens through their extreme, empty and failing states, checking texts and a
 * named snapshot in each test. A test registers mock replies, or points the network service at an
 * address where nothing listens, then pushes a screen and waits for it to come to rest. The
 * payment tests of the centre also use a store decision set in advance and a receipt back end
 * built by the fixture. Where a test makes several visits the offline one comes last, because the
 * address override is not undone within the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RechargeFixture.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Recharge/PaymentMethodViewController.h"
#include "Views/Recharge/RechargeAmountViewController.h"
#include "Views/Recharge/RechargeRecordsViewController.h"
#include "Views/Recharge/RechargeSuccessViewController.h"
#include "Views/Recharge/RechargeViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"
#include "support/StateSnapshots.h"

namespace {

using namespace rechargetest;
using Decision = services::PaymentQueue::Decision;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// Forty characters, as a long method name reads.
constexpr const char* longMethodName = "Apple Pay 企业对公账户专用通道（仅限已完成实名认证的公会与俱乐部使用）";
// No server listens there: every request fails to connect.
constexpr const char* stateAbsentServer = "http://127.0.0.1:1/api/v1";

json stateWebPackage(int64_t id, double amount, int64_t coins) {
    return {{"id", id}, {"amount", amount}, {"coins", coins}, {"bonusCoins", 0}};
}
// The id is a text here, and it is also the identifier by which the tests find and tap the method
// on the page.
json stateWebMethod(const char* id, const char* name) { return {{"id", id}, {"name", name}, {"type", "h5"}}; }
// The time is the same for each record and never the current one, so the snapshots do not change
// from run to run.
json stateRecord(int64_t id, double amount, const char* status, const char* method) {
    return {{"id", id},
            {"amount", amount},
            {"payment_method", method},
            {"status", status},
            {"created_at", "2026-11-20 18:00:00"}};
}

// The recharge centre in the states users meet: long names and ten-digit figures, and a store
// payment cancelled, failed or not taken by the back end.
class RechargeStatesTest : public RechargeScreenTest {
protected:
    void SetUp() override {
        // The base set-up runs first, as the receipt back end is built on the mock back end that
        // the base class provides.
        RechargeScreenTest::SetUp();
        receipts = std::make_unique<samples::ReceiptCheckingBackend>(backend());
    }

    void openCentre(MockReply balance, MockReply amounts, MockReply methods) {
        // The three replies are in place before the push, since the centre starts reading as soon
        // as it is shown. The end of the loading overlay is the sign that those reads are over and
        // the page can be tapped.
        backend().on("GET", "/user/balance", std::move(balance));
        backend().on("GET", "/recharge/amounts", std::move(amounts));
        backend().on("GET", "/recharge/payment-methods", std::move(methods));
        push(std::make_shared<RechargeViewController>());
        EXPECT_TRUE(waitThroughRetries(*harness, [&] { return !harness->find<LoadingView>(); })) << "the overlay ends";
    }
    // The centre offering 6 yuan with Apple Pay, the amount chosen; orders are made as 42.
    void openCentreReadyToPay(std::vector<MockReply> statuses = {MockReply::envelope(samples::order(42, 1))}) {
        // The order is created with 0 as its second figure, and statuses supplies what later reads
        // of that order answer: 1 by default, 3 in the test of the refused receipt.
        backend().on("POST", "/recharge/orders", MockReply::envelope(samples::order(42, 0)));
        backend().on("GET", "/recharge/orders/{id}", std::move(statuses));
        openCentre(MockReply::envelope(samples::balance(100)),
                   MockReply::envelope(json::array({samples::amount(3, 6)})),
                   MockReply::envelope(json::array({samples::method(9, "Apple Pay")})));
        // A failed ASSERT leaves just this helper and not the test, so the caller would carry on
        // to confirmAndWaitFor, which asserts the button again before tapping it.
        ASSERT_TRUE(harness->tap("¥6.00"));
    }
    // The text carries both the amount and the method, so finding it proves that both are still
    // chosen. The tests tap only the amount; Apple Pay is there because the centre selects it by
    // itself.
    ui::View* confirmButton() const { return harness->findContainingText("确认支付 ¥6.00(Apple Pay)"); }
    void confirmAndWaitFor(const std::string& toast) {
        ASSERT_TRUE(confirmButton());
        ASSERT_TRUE(harness->tap(confirmButton()));
        waitFor([&] { return toastShows(toast); }, toast.c_str());
    }
    // After a payment that did not go through: no overlay, the choice and the button as they
    // were, ready for another try.
    void expectReadyForAnotherTry() {
        EXPECT_FALSE(harness->find<LoadingView>());
        ASSERT_TRUE(confirmButton()) << "the choice stays";
        EXPECT_TRUE(ScreenHarness::isEnabled(*confirmButton()));
        // The balance was answered as 100 and the centre shows it a hundredfold, as 10,000. A
        // credited payment would have changed this figure.
        EXPECT_TRUE(shows("10,000")) << "the balance is not touched";
        EXPECT_FALSE(toastShows("充值成功"));
    }

    bool placeholderShows() const {
        // The view may be in the tree and yet hidden, so the predicate accepts only one that is
        // visible. The same holds for the error view below.
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }

    // Works on the base fixture's back end. As a member of the derived class it is destroyed
    // before the members of the base class.
    std::unique_ptr<samples::ReceiptCheckingBackend> receipts;
};

TEST_F(RechargeStatesTest, CentreWithLongNamesAndTenDigitFigures) {
    openCentre(MockReply::envelope(samples::balance(9876543210.0)),
               MockReply::envelope(json::array(
                   {samples::amount(1, 99999999, 9999999), samples::amount(2, 6), samples::amount(3, 648.88, 128)})),
               MockReply::envelope(json::array({samples::method(9, longMethodName), samples::method(2, "支付宝")})));
    // The balance times a hundred, 9876543210 * 100, grouped by thousands. The result is far
    // beyond 32 bits, so a narrowed integer anywhere on the way would show here.
    EXPECT_TRUE(shows("987,654,321,000"));
    ASSERT_TRUE(harness->tap("¥99999999.00"));
    EXPECT_TRUE(harness->findContainingText(std::string("确认支付 ¥99999999.00(") + longMethodName + ")"));
    EXPECT_TRUE(snapshotState(*harness, "recharge/centre-long", true));
}

TEST_F(RechargeStatesTest, CentrePaymentCancelledOrFailed) {
    struct Case {
        const char* name;
        Decision decision;
        const char* toast;
    };
    // Each toast is given by a part of its text that is enough to tell it, so the failure case
    // stops at the colon and leaves open what follows.
    const Case cases[] = {
        {"recharge/centre-payment-cancelled", Decision::cancel, "已取消支付"},
        {"recharge/centre-payment-failed", Decision::fail, "支付失败:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A toast left over from the round before could satisfy this round's wait or get into its
        // picture, so it is hidden and given a second to go.
        Toast::hide();
        harness->advance(1);
        // Set before the payment is confirmed, because the store answers with whatever decision
        // stands at that moment.
        decision = c.decision;
        openCentreReadyToPay();
        confirmAndWaitFor(c.toast);
        expectReadyForAnotherTry();
        EXPECT_TRUE(snapshotState(*harness, c.name, c.decision == Decision::fail));
        EXPECT_TRUE(harness->drawsToast(c.toast)) << "the picture shows why nothing was paid";
        // Two intervals are long enough for a poll to show if one had been started. The request
        // log is not cleared between rounds, so the check in the second round covers the first as
        // well.
        harness->advance(RechargeViewController::pollInterval * 2);
        settle();
        EXPECT_TRUE(backend().requests("GET", "/recharge/orders/{id}").empty()) << "nothing to poll";
        goBack();
    }
}

TEST_F(RechargeStatesTest, CentreReceiptTheBackEndDoesNotTake) {
    // The store took the money but the back end refuses the receipt and then closes the order:
    // the user hears that it failed, and nothing is credited.
    receipts->setRefusing(true);
    openCentreReadyToPay({MockReply::envelope(samples::order(42, 3))});
    confirmAndWaitFor("支付成功,正在到账…");
    // The two lists are kept apart so that a refused receipt can be told from one that was never
    // sent: order 42 reached the back end for checking, yet was not credited.
    EXPECT_EQ(receipts->verifiedOrders(), std::vector<int64_t>{42});
    EXPECT_TRUE(receipts->creditedOrders().empty());
    // The outcome is learned by polling the order. One interval on, the first status request goes
    // out, and its answer replaces the toast about coins on their way with the failure.
    harness->advance(RechargeViewController::pollInterval);
    waitForRequests("GET", "/recharge/orders/{id}", 1);
    waitFor([&] { return toastShows("支付失败"); }, "the failure");
    expectReadyForAnotherTry();
    EXPECT_TRUE(snapshotState(*harness, "recharge/centre-receipt-refused"));
    EXPECT_TRUE(harness->drawsToast("支付失败"));
    // The earlier toast begins with these very words, so this also proves that it was taken away
    // and not left beneath the new one.
    EXPECT_FALSE(harness->draws("支付成功")) << "no success words beside the failure";
}

TEST_F(RechargeStatesTest, SuccessPageWithTenDigitFigures) {
    auto screen = std::make_shared<RechargeSuccessViewController>();
    // Unlike the centre, this page writes the balance as given, neither multiplied nor grouped:
    // 1234567890.5 becomes ¥1234567890.50. The figures go in before the push, because the page
    // does not follow later changes.
    screen->amount = 9999999999.99;
    screen->balance = 1234567890.5;
    push(screen);
    EXPECT_TRUE(shows("充值成功 ¥9999999999.99"));
    EXPECT_TRUE(shows("当前余额: ¥1234567890.50"));
    EXPECT_TRUE(snapshotState(*harness, "recharge/success-long", true));
}

// ---- The centre with nothing to offer, and offline -----------------------------------------------

TEST_F(RechargeStatesTest, CentreWithNoAmountOnOffer) {
    // The balance and a method are answered normally, so the missing amounts are the one thing out
    // of the ordinary in the picture.
    openCentre(MockReply::envelope(samples::balance(100)), MockReply::envelope(json::array()),
               MockReply::envelope(json::array({samples::method(9, "Apple Pay")})));
    EXPECT_TRUE(snapshotState(*harness, "recharge/centre-empty", true));
}

// Nothing could be read: nothing to buy, so the failure and its retry take the page's place, and
// say it alone.
TEST_F(RechargeStatesTest, CentreOffline) {
    // Set before the push, so that the very first read already goes to the address where nothing
    // listens.
    NetworkService::setBaseURLOverride(stateAbsentServer);
    push(std::make_shared<RechargeViewController>());
    // Every read has failed once the overlay has gone.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return shows("重试") && !harness->find<LoadingView>(); }))
        << "the overlay ends";
    EXPECT_TRUE(shows("充值功能暂时不可用"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(snapshotState(*harness, "recharge/centre-offline", true));
}

// ---- The web package picker ------------------------------------------------------------------------

TEST_F(RechargeStatesTest, PackagePickerWithTenDigitFigures) {
    // An ordinary package stands between two huge ones, so the picture shows short and long
    // figures together. Coin counts such as 99999999999 exceed 32 bits and need the 64-bit
    // parameter of stateWebPackage.
    backend().on(
        "GET", "/recharge/packages",
        MockReply::envelope(json::array({stateWebPackage(1, 9999999999.99, 99999999999), stateWebPackage(2, 6, 60),
                                         stateWebPackage(3, 1234567890, 12345678900)})));
    push(std::make_shared<RechargeAmountViewController>());
    waitForRequests("GET", "/recharge/packages", 1);
    // A card is found by its package id written as text, so this selects the one with the widest
    // figures for the picture.
    ASSERT_TRUE(harness->tap(harness->findById("1")));
    EXPECT_TRUE(snapshotState(*harness, "recharge/packages-long", true));
}

TEST_F(RechargeStatesTest, PackagePickerWithNoPackagesOrOffline) {
    // Either way a typed amount still goes on, and the page says why there are no cards.
    backend().on("GET", "/recharge/packages", MockReply::envelope(json::array()));
    push(std::make_shared<RechargeAmountViewController>());
    waitForRequests("GET", "/recharge/packages", 1);
    EXPECT_TRUE(placeholderShows());
    EXPECT_TRUE(snapshotState(*harness, "recharge/packages-empty", true));
    goBack();

    // From here on the empty reply registered above is no longer reached, so the page has to show
    // its error view and not the placeholder of an empty list.
    NetworkService::setBaseURLOverride(stateAbsentServer);
    push(std::make_shared<RechargeAmountViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); }));
    EXPECT_TRUE(harness->find<ui::TextField>()) << "a typed amount still goes on";
    EXPECT_TRUE(snapshotState(*harness, "recharge/packages-offline", true));
}

TEST_F(RechargeStatesTest, PackagePickerTypingAnAmountWithTheKeyboardUp) {
    backend().on("GET", "/recharge/packages",
                 MockReply::envelope(
                     json::array({stateWebPackage(1, 6, 60), stateWebPackage(2, 30, 300), stateWebPackage(3, 68, 680),
                                  stateWebPackage(4, 98, 980), stateWebPackage(5, 198, 1980),
                                  stateWebPackage(6, 328, 3280), stateWebPackage(7, 648, 6480)})));
    push(std::make_shared<RechargeAmountViewController>());
    waitForRequests("GET", "/recharge/packages", 1);
    ASSERT_TRUE(harness->typeText(harness->find<ui::TextField>(), "1234567890"));
    // Gives the keyboard time to come up fully, since its frame is compared with that of the field
    // and either could still be moving.
    harness->advance(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // Window coordinates grow downwards, so the field is clear of the keyboard as long as its
    // bottom edge, maxY, is not below the keyboard's top edge, minY.
    const double keyboardTop = ui::Keyboard::shared().frame().minY();
    EXPECT_LE(ScreenHarness::frameInWindow(*harness->find<ui::TextField>()).maxY(), keyboardTop)
        << "the amount being typed shows";
    EXPECT_TRUE(snapshotState(*harness, "recharge/packages-keyboard", true));
}

// ---- Its payment methods -----------------------------------------------------------------------------

TEST_F(RechargeStatesTest, PaymentMethodsLongEmptyOrOffline) {
    // Each call replaces the reply for the methods and pushes a new page with the same package,
    // set before the push. The three visits therefore differ only in the list of methods or in the
    // server.
    const auto open = [&](MockReply methods) {
        backend().on("GET", "/recharge/payment-methods", std::move(methods));
        auto screen = std::make_shared<PaymentMethodViewController>();
        screen->package = RechargePackage{1, 9999999999.99, 99999999999, 0};
        push(screen);
    };
    open(
        MockReply::envelope(json::array({stateWebMethod("corp", longMethodName), stateWebMethod("alipay", "支付宝")})));
    waitForRequests("GET", "/recharge/payment-methods", 1);
    ASSERT_TRUE(harness->tap(harness->findById("corp")));
    EXPECT_TRUE(snapshotState(*harness, "recharge/methods-long", true));
    goBack();

    open(MockReply::envelope(json::array()));
    // Requests add up over the visits, so the second one waits for a total of two. Waiting for one
    // would be satisfied by the visit before.
    waitForRequests("GET", "/recharge/payment-methods", 2);
    EXPECT_TRUE(placeholderShows());
    EXPECT_TRUE(snapshotState(*harness, "recharge/methods-empty", true));
    goBack();

    NetworkService::setBaseURLOverride(stateAbsentServer);
    // The reply is passed only because open needs one. The override keeps the request from
    // reaching it, and the error view, where an empty list would give the placeholder, confirms
    // that.
    open(MockReply::envelope(json::array()));
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); }));
    EXPECT_TRUE(snapshotState(*harness, "recharge/methods-offline", true));
}

TEST_F(RechargeStatesTest, PaymentMethodsOrderRefused) {
    backend().on("GET", "/recharge/payment-methods",
                 MockReply::envelope(json::array({stateWebMethod("alipay", "支付宝")})));
    // This page posts to /recharge/order, while the centre uses /recharge/orders, so a reply
    // registered for one does not serve the other. The failure comes as a code and a message in
    // the envelope, and the toast shows that message.
    backend().on("POST", "/recharge/order", MockReply::envelope(nullptr, 500, "支付通道维护中，请稍后再试"));
    auto screen = std::make_shared<PaymentMethodViewController>();
    screen->package = RechargePackage{1, 6, 60, 0};
    push(screen);
    waitForRequests("GET", "/recharge/payment-methods", 1);
    ASSERT_TRUE(harness->tap(harness->findById("alipay")));
    ASSERT_TRUE(harness->tap("确认支付"));
    // The wait matches the opening words, and the full sentence is looked for after the snapshot,
    // so the rest of the message has to be drawn as well.
    waitFor([&] { return toastShows("支付通道维护中"); }, "the refusal");
    EXPECT_TRUE(snapshotState(*harness, "recharge/methods-order-refused", true));
    EXPECT_TRUE(harness->drawsToast("支付通道维护中，请稍后再试"));
}

// ---- The recharge records ------------------------------------------------------------------------------

TEST_F(RechargeStatesTest, RecordsEmptyOfflineAndLong) {
    backend().on("GET", "/recharge/records", MockReply::envelope(json::array()));
    push(std::make_shared<RechargeRecordsViewController>());
    waitForRequests("GET", "/recharge/records", 1);
    EXPECT_TRUE(placeholderShows());
    EXPECT_TRUE(snapshotState(*harness, "recharge/records-empty", true));
    goBack();

    // One record is credited, one cancelled and one pending, so the picture holds the green, the
    // grey and the orange dot together, beside amounts from one digit to ten.
    backend().on("GET", "/recharge/records",
                 MockReply::envelope(json::array({stateRecord(1, 9999999999.99, "success", "alipay"),
                                                  stateRecord(2, 1234567890, "cancelled", "wechat"),
                                                  stateRecord(3, 6, "pending", "apple")})));
    push(std::make_shared<RechargeRecordsViewController>());
    waitForRequests("GET", "/recharge/records", 2);
    EXPECT_FALSE(placeholderShows());
    EXPECT_TRUE(snapshotState(*harness, "recharge/records-long", true));
    goBack();

    NetworkService::setBaseURLOverride(stateAbsentServer);
    push(std::make_shared<RechargeRecordsViewController>());
    // The three records registered above are out of reach now, and a first page that cannot be
    // read gives the error view in place of the list.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); }));
    EXPECT_TRUE(snapshotState(*harness, "recharge/records-offline", true));
}

} // namespace
