/*
 * Opens the payment-method screen with a package and a mocked list of methods, picks one, presses
 * pay, and compares the orders sent with the pages opened. A press leads to an order when a
 * package and a method are there and no order is out; after a page was opened for a method, the
 * same press reuses it. Because several checks are about requests that must not happen, the tests
 * let pending work finish before they count. The request log grows within a test, so it is cleared
 * where counting starts over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RechargeFixture.h"
#include "Views/Recharge/PaymentMethodViewController.h"
#include "platform/ui/controllers/SafariViewController.h"

namespace {

using namespace rechargetest;

constexpr const char* methodsPath = "/recharge/payment-methods";
constexpr const char* payPath = "/recharge/order";

// The id is a string here; a list whose id is a number is not accepted by this screen.
json webMethod(const char* id, const char* name) { return {{"id", id}, {"name", name}, {"type", "h5"}}; }

// The payment-method screen of the web recharge, opened with a package.
class PaymentMethodTest : public RechargeScreenTest {
protected:
    // The reply and the package have to be set before the push, as showing the screen starts the
    // load. The wait counts logged requests from the start, so a second call in one test needs the
    // log cleared first.
    void open(const json& methods, std::optional<RechargePackage> package = RechargePackage{0, 50, 500, 0}) {
        backend().on("GET", methodsPath, MockReply::envelope(methods));
        auto screen = std::make_shared<PaymentMethodViewController>();
        screen->package = package;
        push(screen);
        waitForRequests("GET", methodsPath, 1);
    }
    ui::View* option(const char* id) const { return harness->findById(id); }
    // The option must be on screen. Without a mark view the result is "", which matches neither
    // symbol and so fails the comparison.
    std::string checkOf(const char* id) const {
        ui::View* check = option(id)->viewWithTag(PaymentMethodViewController::checkTag);
        return check ? ScreenHarness::symbolName(*check) : "";
    }
    // Presses without waiting for an order, since some tests expect none. The caller waits for the
    // request or lets things settle.
    void pay() {
        harness->tap("确认支付");
        harness->layout();
    }
};

TEST_F(PaymentMethodTest, ChoosingMovesTheMarkAndPaysWithTheChosenMethod) {
    open(json::array({webMethod("alipay", "支付宝"), webMethod("wechat", "微信支付")}));
    EXPECT_TRUE(shows("支付宝"));
    EXPECT_EQ(checkOf("alipay"), "circle");
    pay();
    // Gives an order that should not be sent the time to show up before the log is read.
    settle();
    EXPECT_TRUE(backend().requests("POST", payPath).empty()) << "no method chosen yet";

    // Two taps in a row show that the choice moves: the first option has to lose its mark when the
    // second gets one.
    ASSERT_TRUE(harness->tap(option("alipay")));
    ASSERT_TRUE(harness->tap(option("wechat")));
    EXPECT_EQ(checkOf("alipay"), "circle");
    EXPECT_EQ(checkOf("wechat"), "checkmark.circle.fill");
    EXPECT_EQ(option("wechat")->backgroundColor(), ui::Color::systemBlue().withAlphaComponent(0.1));
    EXPECT_EQ(option("alipay")->backgroundColor(), ui::Color::systemGray5());
    EXPECT_TRUE(harness->snapshot("recharge/payment-methods.png"));

    // The keys are in snake case here and in camel case in the other tests, so both spellings of
    // the reply are covered.
    backend().on("POST", payPath,
                 MockReply::envelope({{"order_id", "W7"}, {"pay_url", backend().origin() + "/pay/recharge/W7"}}));
    pay();
    waitForRequests("POST", payPath, 1);
    // The package id 0 is sent like any other number; having no package is expressed by an empty
    // optional, not by zero.
    EXPECT_EQ(backend().requests("POST", payPath).back().json(),
              (json{{"package_id", 0}, {"payment_method", "wechat"}, {"amount", 50.0}}));
    harness->advance(1);
    EXPECT_EQ(harness->openedURLs(), std::vector<std::string>{backend().origin() + "/pay/recharge/W7"})
        << "the pay page, read from snake-case keys, opens through the in-app browser";
    EXPECT_FALSE(harness->presented<ui::SafariViewController>()) << "which closes once it has handed the page on";
    EXPECT_TRUE(shows("微信支付"));
}

TEST_F(PaymentMethodTest, PayPagesThatAreNoWebAddressOpenNothing) {
    open(json::array({webMethod("alipay", "支付宝")}));
    ASSERT_TRUE(harness->tap(option("alipay")));
    // In turn an empty address, a script, a local file and plain text. Each round expects a new
    // order, so an order whose page could not be opened is not reused for the next press.
    for (const char* address : {"", "javascript:alert(1)", "file:///etc/passwd", "not a url"}) {
        SCOPED_TRACE(address);
        // With the log cleared, waiting for one request means this round's order and not an
        // earlier one.
        backend().clearRequests();
        backend().on("POST", payPath, MockReply::envelope({{"orderId", "W1"}, {"payUrl", address}}));
        pay();
        waitForRequests("POST", payPath, 1);
        harness->advance(1);
        EXPECT_TRUE(harness->openedURLs().empty());
        EXPECT_FALSE(harness->presented<ui::SafariViewController>());
        EXPECT_TRUE(harness->toastTexts().empty());
    }
}

TEST_F(PaymentMethodTest, AFailedOrderIsShownAndAPressWhileOneIsOutIsIgnored) {
    open(json::array({webMethod("alipay", "支付宝")}));
    ASSERT_TRUE(harness->tap(option("alipay")));
    auto failure = std::make_shared<testsupport::MockGate>();
    // The first order is held at the gate and then fails, and the second succeeds, so one test
    // covers both the blocked press and the retry.
    backend().on(
        "POST", payPath,
        std::vector<MockReply>{MockReply(MockReply::envelope(nullptr, 400, "渠道维护中", 400)).heldUntil(failure),
                               MockReply::envelope({{"orderId", "W2"}, {"payUrl", "https://pay.example/W2"}})});
    pay();
    waitForRequests("POST", payPath, 1);
    pay();
    // The count is read after the replies have had their chance, so that an order sent by the
    // second press would be noticed.
    harness->waitForRepliesOnTheirWay();
    EXPECT_EQ(backend().requests("POST", payPath).size(), 1u) << "a press while the order is out is ignored";
    failure->open();
    waitFor([&] { return toastShows("渠道维护中"); }, "the failure");
    EXPECT_EQ(backend().requests("POST", payPath).size(), 1u);
    // The failure must release the block, or this press would be ignored as well and the second
    // request would not come.
    pay();
    waitForRequests("POST", payPath, 2);
    harness->advance(1);
    EXPECT_EQ(harness->openedURLs(), std::vector<std::string>{"https://pay.example/W2"}) << "tried again";
}

TEST_F(PaymentMethodTest, MethodsInTheRechargeCentresShapeOrNoPackageOfferNothing) {
    open(json::array({{{"id", 1}, {"name", "Apple Pay"}, {"type", "iap"}}}));
    EXPECT_FALSE(shows("Apple Pay")) << "a number id fails the whole list";

    // Otherwise the load of the first screen would already satisfy the wait inside open().
    backend().clearRequests();
    open(json::array({webMethod("alipay", "支付宝")}), std::nullopt);
    // A method is chosen on purpose, which leaves the missing package as the reason that nothing
    // is ordered.
    ASSERT_TRUE(harness->tap(option("alipay")));
    pay();
    settle();
    EXPECT_TRUE(backend().requests("POST", payPath).empty()) << "no package";
}

// Once a pay order was created and its page opened, another press with the same method opens that
// page again rather than ordering the package twice; another method orders anew.
TEST_F(PaymentMethodTest, APressAfterAnOrderOpensItsPageAgainInsteadOfOrderingTwice) {
    open(json::array({webMethod("alipay", "支付宝"), webMethod("wechat", "微信支付")}));
    ASSERT_TRUE(harness->tap(option("alipay")));
    // The two orders lead to different pages, so an opened W4 would reveal that the second press
    // had ordered again.
    backend().on(
        "POST", payPath,
        std::vector<MockReply>{MockReply::envelope({{"orderId", "W3"}, {"payUrl", "https://pay.example/W3"}}),
                               MockReply::envelope({{"orderId", "W4"}, {"payUrl", "https://pay.example/W4"}})});
    pay();
    waitForRequests("POST", payPath, 1);
    harness->advance(1);
    pay();
    harness->advance(1);
    // An unwanted second order could still be on its way, so the count waits until nothing is
    // pending.
    EXPECT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", payPath).size(), 1u) << "one order for the package";
    EXPECT_EQ(harness->openedURLs(), (std::vector<std::string>{"https://pay.example/W3", "https://pay.example/W3"}));

    // The remembered page belongs to the method it was ordered with, so changing the method leads
    // to a second order.
    ASSERT_TRUE(harness->tap(option("wechat")));
    pay();
    waitForRequests("POST", payPath, 2);
    harness->advance(1);
    EXPECT_EQ(harness->openedURLs().back(), "https://pay.example/W4");
}

// Shown again (the pay page closed), the methods are read again quietly and the chosen one stays
// chosen while it is still offered.
TEST_F(PaymentMethodTest, ShownAgainTheMethodsAreReadAgainKeepingTheChoice) {
    open(json::array({webMethod("alipay", "支付宝"), webMethod("wechat", "微信支付")}));
    ASSERT_TRUE(harness->tap(option("wechat")));
    // The new list drops one method and keeps the chosen one, so a single reload shows both
    // effects.
    backend().on("GET", methodsPath, MockReply::envelope(json::array({webMethod("wechat", "微信支付")})));
    // Covering the screen and coming back to it stands for the return from the pay page.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // The first request came from opening the screen, the second from showing it again.
    waitForRequests("GET", methodsPath, 2);
    settle();
    EXPECT_FALSE(option("alipay")) << "what is offered now";
    EXPECT_EQ(checkOf("wechat"), "checkmark.circle.fill") << "the choice stays";
    backend().on("POST", payPath, MockReply::envelope({{"orderId", "W5"}, {"payUrl", "https://pay.example/W5"}}));
    // Paying without another tap shows that the kept choice is the one really used, not just a
    // mark that is still drawn.
    pay();
    waitForRequests("POST", payPath, 1);
    EXPECT_EQ(backend().requests("POST", payPath).back().json().at("payment_method"), "wechat");
}

} // namespace
