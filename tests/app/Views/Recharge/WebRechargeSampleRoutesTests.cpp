/*
 * Follows the web recharge from choosing a package to the pay page, against a running sample back
 * end instead of queued replies. The fixture starts the server, points the network layer at it and
 * signs in, in that order, since the sign-in already needs the address. The test then moves
 * through the package and method screens by taps, and checks the order in the server's record and
 * the address that was opened.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RechargeFixture.h"
#include "Services/CacheService.h"
#include "Views/Recharge/PaymentMethodViewController.h"
#include "Views/Recharge/RechargeAmountViewController.h"
#include "platform/ui/controllers/SafariViewController.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"

// The web recharge against the sample back end: the packages, the payment methods in the web
// recharge's own reading, and a pay order whose page is served on loopback.
namespace {

using namespace rechargetest;
using testsupport::SampleBackend;

class WebRechargeSampleRoutesTest : public RechargeScreenTest {
protected:
    void SetUp() override {
        RechargeScreenTest::SetUp();
        sample = std::make_unique<SampleBackend>();
        ASSERT_TRUE(sample->running()) << sample->failure();
        NetworkService::setBaseURLOverride(sample->baseURL());
        ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
    }
    // The base fixture goes first and the server last, so the server outlives the base's teardown.
    // The cached user is cleared in between, so the sign-in does not carry over to later tests.
    void TearDown() override {
        RechargeScreenTest::TearDown();
        CacheService::shared().clearUser();
        sample.reset();
    }
    // Gives up after 10 and returns false, leaving the caller to fail. The layout pass runs either
    // way.
    bool waitForText(const std::string& text) {
        const bool shown = harness->waitUntil([&] { return harness->findByText(text) != nullptr; }, 10);
        harness->layout();
        return shown;
    }

    std::unique_ptr<SampleBackend> sample;
};

TEST_F(WebRechargeSampleRoutesTest, APackageIsPaidWithAMethodTheBackEndOffers) {
    push(std::make_shared<RechargeAmountViewController>());
    ASSERT_TRUE(waitForText("¥30.00")) << "the packages";
    // On this screen "2" names a package; after the next screen is pushed the same identifier
    // names a payment method.
    ASSERT_TRUE(harness->tap(harness->findById("2")));
    ASSERT_TRUE(harness->tap("继续"));
    harness->advance(1);
    ASSERT_TRUE(dynamic_cast<PaymentMethodViewController*>(navigation->topViewController()));

    ASSERT_TRUE(waitForText("支付宝")) << "the methods, read with text ids";
    EXPECT_TRUE(harness->findById("1")) << "Apple Pay";
    EXPECT_FALSE(harness->findByText("微信支付")) << "a disabled method is not offered";
    EXPECT_TRUE(harness->toastTexts().empty());
    ASSERT_TRUE(harness->tap(harness->findById("2")));
    EXPECT_TRUE(harness->snapshot("recharge/payment-methods-sample.png"));
    ASSERT_TRUE(harness->tap("确认支付"));
    // Waits for the server's own record of the order answered with 200, so a later failure to open
    // the page is not mistaken for a failed order.
    ASSERT_TRUE(sample->sawRequest("POST /api/v1/recharge/order 200", 10));
    // The reply is handled on the loop; the in-app browser then comes up on the clock.
    ASSERT_TRUE(harness->waitUntil(
        [&] { return harness->presented<ui::SafariViewController>() || !harness->openedURLs().empty(); }, 10));
    harness->advance(1);
    ASSERT_EQ(harness->openedURLs().size(), 1u);
    // Just the start is compared, because the rest of the address belongs to the order.
    EXPECT_TRUE(harness->openedURLs().front().starts_with(sample->origin() + "/pay/recharge/W"))
        << harness->openedURLs().front();
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
