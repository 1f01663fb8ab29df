/*
 * Sends points requests through the app's own network layer to a sample back end and checks that
 * the answers decode into the records the screens use. Each test signs in first, then reads typed
 * values through the fixture's helpers. Redeeming changes the balance on the back end, so that
 * test reads it before and after and compares the difference.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Services/Endpoints/MembershipEndpoints.h"
#include "Services/NetworkService.h"
#include "Views/Points/PointsProduct.h"
#include "support/SampleBackendTest.h"

namespace {

// What the points screens ask the sample back end for answers in the records they read.
class PointsSampleRoutesTest : public testsupport::SampleBackendTest {};

TEST_F(PointsSampleRoutesTest, TheMallsOwnPathsAnswerAndRedeemingSpendsPoints) {
    signInAsSample();
    auto products = value<std::vector<PointsMall::PointsProduct>>([](auto done) {
        NetworkService::request<std::vector<PointsMall::PointsProduct>>("/points/products", "GET", std::nullopt,
                                                                        listOf(PointsMall::readPointsProduct), done);
    });
    ASSERT_TRUE(products);
    ASSERT_FALSE(products->empty());
    EXPECT_TRUE(products->front().imageUrl && products->front().imageUrl->starts_with("http://127.0.0.1:"));
    // Decodes the same products into the second record type and compares the counts, so a product
    // dropped by one of the two readers would show.
    auto centreProducts =
        value<std::vector<PointsProductItem>>([](auto done) { NetworkService::getPointsProducts(std::nullopt, done); });
    ASSERT_TRUE(centreProducts) << "the same list reads as the points centre's products too";
    EXPECT_EQ(centreProducts->size(), products->size());

    // Asks the back end again on each call, so the value after redeeming is a fresh read and not a
    // remembered one.
    const auto balance = [this] {
        return value<int64_t>(
            [](auto done) { NetworkService::request<int64_t>("/points/balance", "GET", std::nullopt, done); });
    };
    const std::optional<int64_t> before = balance();
    ASSERT_TRUE(before);
    const PointsMall::PointsProduct& cheapest = products->front();
    auto redeemed = value<bool>([&](auto done) {
        NetworkService::request<bool>("/points/redeem", "POST", Params{{"product_id", cheapest.id}}, done);
    });
    EXPECT_EQ(redeemed, true);
    EXPECT_EQ(balance(), *before - cheapest.points);
    auto unknown = call<bool>([](auto done) {
        NetworkService::request<bool>("/points/redeem", "POST", Params{{"product_id", 99999}}, done);
    });
    // First makes sure that an answer came at all, then that the answer is a refusal.
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(*unknown) << "an unknown product is refused";
}

TEST_F(PointsSampleRoutesTest, TheHistoryAnswersEachOfItsFilters) {
    signInAsSample();
    // Both sign checks are strict, so an entry with a change of 0 would fail under "earn" as well
    // as "spend". "all" may mix signs and has no such check.
    for (const char* type : {"all", "earn", "spend"}) {
        SCOPED_TRACE(type);
        auto entries = value<std::vector<PointsRecordItem>>(
            [type](auto done) { NetworkService::getPointsRecords(std::string(type), 1, 20, done); });
        ASSERT_TRUE(entries);
        for (const PointsRecordItem& entry : *entries) {
            if (std::string(type) == "earn") {
                EXPECT_GT(entry.changeAmount, 0);
            }
            if (std::string(type) == "spend") {
                EXPECT_LT(entry.changeAmount, 0);
            }
        }
    }
}

} // namespace
