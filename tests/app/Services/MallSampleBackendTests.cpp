/*
 * Runs the checkout view model against the sample back end and checks that the amount it shows is
 * the amount charged. A case fills the cart, loads the preview, picks a coupon and points,
 * compares the payable sum in fen, then submits the order and compares again. The cases share one
 * user's coupons and points, so a case ends by cancelling its order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Models/CouponMoney.h"
#include "Services/Endpoints/MallEndpoints.h"
#include "ViewModels/TradeOrderViewModel.h"
#include "support/SampleBackendTest.h"

namespace {

// The checkout against the sample back end: what the confirmation shows to pay is what the back
// end charges for the order it creates.
class MallSampleBackendTest : public testsupport::SampleBackendTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before signing in.
        SampleBackendTest::SetUp();
        if (!HasFatalFailure()) signInAsSample();
    }
};

TEST_F(MallSampleBackendTest, TheCheckoutTotalIsTheBackEndsPayAmount) {
    // The sample user holds 满100减20 (coupon 1), 全场9折 from 50 (coupon 2) and 4510 points.
    // Products: 1 keyboard 299, 5 mouse pad 59, 7 badges 49.
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, int>> cart;
        std::optional<int64_t> chosen;
        bool usePoints;
        std::optional<int64_t> applied;
        int64_t payFen;
    };
    // One point is worth one fen and points come off after the coupon: 299 yuan at 9折 is 26910
    // fen, less 4510 points is 22400. The discount covers the whole cart: 299 + 2 × 59 = 417 yuan
    // gives 37530.
    const Case cases[] = {
        {"9折 of 299", {{1, 1}}, 2, false, 2, 26910},
        {"满100减20 of 299", {{1, 1}}, 1, false, 1, 27900},
        {"none chosen", {{1, 1}}, std::nullopt, false, std::nullopt, 29900},
        {"49 is below 满100", {{7, 1}}, 1, false, std::nullopt, 4900},
        {"49 is below the 9折's 50", {{7, 1}}, 2, false, std::nullopt, 4900},
        {"9折 of two lines", {{1, 1}, {5, 2}}, 2, false, 2, 37530},
        {"9折 then 4510 points", {{1, 1}}, 2, true, 2, 22400},
        {"4510 points off 49", {{7, 1}}, std::nullopt, true, std::nullopt, 390},
        {"9折 of 59 then points", {{5, 1}}, 2, true, 2, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(value<bool>([](auto done) { NetworkService::clearCart(done); }));
        for (const auto& [product, quantity] : c.cart)
            ASSERT_TRUE(
                value<bool>([product, quantity](auto done) { NetworkService::addToCart(product, quantity, done); }));

        TradeOrderViewModel model;
        int successes = 0;
        model.onSuccess = [&] { ++successes; };
        model.loadOrderPreview();
        // Coupons and points must both be there before the choices below, which would otherwise
        // have nothing to act on.
        ASSERT_TRUE(waitUntil([&] { return successes > 0 && !model.coupons.empty() && model.availablePoints > 0; }));
        model.chooseCoupon(c.chosen);
        model.setUsePoints(c.usePoints);
        EXPECT_EQ(model.selectedCoupon ? std::optional(model.selectedCoupon->id) : std::nullopt, c.applied);
        EXPECT_EQ(model.payableFen(), c.payFen);

        std::optional<int64_t> orderId;
        bool answered = false;
        model.submitOrder([&](std::optional<int64_t> id) {
            orderId = id;
            answered = true;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        ASSERT_TRUE(orderId && model.currentOrder) << "the back end took the order";
        EXPECT_EQ(CouponMoney::fenFromYuan(model.currentOrder->payAmount), model.payableFen())
            << "the total shown is the total charged";
        // Cancelling gives the coupon and the points back for the next case.
        ASSERT_TRUE(
            value<bool>([id = *orderId](auto done) { NetworkService::cancelTradeOrder(id, std::nullopt, done); }));
    }
}

} // namespace
