/*
 * Sends the membership requests to the sample back end through NetworkService and checks that the
 * replies parse into the records the screens use. Each test signs in first, then passes a
 * completion callback through the fixture's helpers, which hand back the record or the outcome.
 * The purchase tests take their ids from the lists they have just read, so they are not tied to
 * particular sample data.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Models/RechargePayModels.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "Services/NetworkService.h"
#include "Views/Vip/VipPlan.h"
#include "Views/Vip/VipStatus.h"
#include "support/SampleBackendTest.h"

namespace {

// What the membership screens ask the sample back end for answers in the records they read.
class VipSampleRoutesTest : public testsupport::SampleBackendTest {};

TEST_F(VipSampleRoutesTest, TheStatusReadsInBothShapes) {
    signInAsSample();
    auto card = value<VipStatusItem>([](auto done) { NetworkService::getMyVipStatus(done); });
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVip);
    EXPECT_TRUE(card->endAt);
    // The same membership is read a second time through the status page's own reader. The level
    // must match in both records, and the page's record must also carry a level name, an expiry
    // and benefits.
    auto page = value<MyVipStatus::VipStatus>([](auto done) {
        NetworkService::request<MyVipStatus::VipStatus>("/vip/status", "GET", std::nullopt, MyVipStatus::readVipStatus,
                                                        done);
    });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->level, card->level);
    EXPECT_FALSE(page->levelName.empty());
    EXPECT_TRUE(page->expireAt);
    EXPECT_FALSE(page->benefits.empty());
}

TEST_F(VipSampleRoutesTest, PlansAndAPurchaseWithAPayPageOnLoopback) {
    signInAsSample();
    auto plans = value<std::vector<VipRenew::VipPlan>>([](auto done) {
        NetworkService::request<std::vector<VipRenew::VipPlan>>("/vip/plans", "GET", std::nullopt,
                                                                listOf(VipRenew::readVipPlan), done);
    });
    ASSERT_TRUE(plans);
    ASSERT_FALSE(plans->empty());
    const int64_t planId = plans->front().id;
    auto order = value<OrderResponse>([planId](auto done) {
        NetworkService::request<OrderResponse>("/vip/purchase", "POST", Params{{"plan_id", planId}}, readOrderResponse,
                                               done);
    });
    ASSERT_TRUE(order);
    EXPECT_FALSE(order->orderId.empty());
    EXPECT_TRUE(order->payUrl.starts_with("http://127.0.0.1:")) << order->payUrl;

    // A refusal is expected, so the outcome itself is fetched here and not just the record. The
    // outer check says that an answer came, the inner one that it was not a success.
    auto unknown = call<OrderResponse>([](auto done) {
        NetworkService::request<OrderResponse>("/vip/purchase", "POST", Params{{"plan_id", 99999}}, readOrderResponse,
                                               done);
    });
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(*unknown) << "an unknown plan is refused";
}

TEST_F(VipSampleRoutesTest, PackagesAndABalancePurchase) {
    signInAsSample();
    auto packages = value<std::vector<VipPackageItem>>([](auto done) { NetworkService::getVipPackages(done); });
    ASSERT_TRUE(packages);
    ASSERT_FALSE(packages->empty());
    // The balance is read before and after the purchase, so the charge is measured on the account
    // and not taken from the purchase's reply.
    auto before = value<BalanceInfoItem>([](auto done) { NetworkService::getBalance(done); });
    ASSERT_TRUE(before);
    const VipPackageItem& cheapest = packages->front();
    auto status = call<VipStatusItem>([&](auto done) { NetworkService::subscribeVip(cheapest.id, done); });
    ASSERT_TRUE(status);
    auto after = value<BalanceInfoItem>([](auto done) { NetworkService::getBalance(done); });
    ASSERT_TRUE(after);
    // Whether the sample balance covers the price is left open, and both outcomes are checked. A
    // success must lower the balance by the price, within half a cent because the amounts are
    // doubles; a refusal must leave it as it was.
    if (*status) {
        EXPECT_TRUE((*status)->isVip);
        EXPECT_NEAR(after->balance, before->balance - cheapest.price, 0.005);
    } else {
        EXPECT_DOUBLE_EQ(after->balance, before->balance) << "a refused purchase takes nothing";
    }
}

} // namespace
