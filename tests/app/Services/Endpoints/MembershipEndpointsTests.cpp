/*
 * Covers the membership side of NetworkService, namely banners, feed ads, VIP packages and status,
 * balance, and the points shop and its ledger, checking requests and decoded replies together. The
 * success table mostly shows which defaults the short calls fill in, such as the position, page
 * size, payment method and quantity, and that absent filters are left out of the query. The second
 * table holds records that must be rejected and a purchase the server refuses. Status and balance
 * samples are shared by the calls that return the same type.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RequestShapes.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "support/OperationTable.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// Exists to name the suite; the case table is run by the base's runCases.
class MembershipEndpointsTest : public testsupport::OperationTable {};

// Returned in an envelope by the subscribe case and bare by the status case, so both shapes must
// decode to the same type. The end date has no time part, and is_vip is a number.
const json kStatus = {
    {"is_vip", 1}, {"level", 2}, {"end_at", "2025-01-31"}, {"total_days", 30}, {"remaining_days", 12}};
// The amounts agree with each other: 500 recharged less 371.5 spent leaves 128.5. Both the balance
// and the recharge call return this record.
const json kBalance = {{"balance", 128.5}, {"points", 3200}, {"total_recharge", 500}, {"total_spent", 371.5}};

// Calls that buy or top up return the updated record, so subscribing yields a status and
// recharging yields a balance, with no second request expected in the case.
TEST_F(MembershipEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Defaults differ between calls that look alike. Feed ads page by 10 but points products and
    // records by 20; subscribing pays from "balance" while recharging uses "alipay". An amount of
    // 6.5 must reach the body with its fraction. In the points product, is_hot is the text "yes",
    // which must read as false without failing the record. A type filter is passed first, then
    // page and size, so ("spend", 2, 20) asks for page 2.
    runCases({
        expectValue<std::vector<BannerAdItem>>(
            "banners of the home position", noBody("GET", "/content/banners", {{"position", "home"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getBanners(done); }),
        expectValue<std::vector<BannerAdItem>>(
            "banners of another position", noBody("GET", "/content/banners", {{"position", "mall"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getBanners("mall", done); }),
        expectValue<std::vector<FeedAdItem>>(
            "feed ads page by 10", noBody("GET", "/feed-ads", {{"page", "1"}, {"page_size", "10"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getFeedAds(done); }),
        expectValue<std::vector<VipPackageItem>>(
            "packages", noBody("GET", "/vip/packages"),
            MockReply::envelope(json::array({{{"id", 1},
                                              {"name", "月卡"},
                                              {"level", 1},
                                              {"price", 30},
                                              {"duration_days", 30},
                                              {"points_bonus", 100},
                                              {"is_popular", true}}})),
            [](auto done) { NetworkService::getVipPackages(done); },
            [](const std::vector<VipPackageItem>& list) {
                // The checks below index the first package, so an empty list has to stop here.
                ASSERT_EQ(list.size(), 1u);
                // is_popular is a real JSON true here, whereas is_vip in the status sample is the
                // number 1; both forms must work as flags.
                EXPECT_TRUE(list[0].isPopular);
                EXPECT_EQ(list[0].price, 30.0);
            }),
        expectValue<VipStatusItem>(
            "subscribe from the balance",
            withBody("POST", "/vip/subscribe", R"({"package_id":1,"pay_method":"balance"})"),
            MockReply::envelope(kStatus), [](auto done) { NetworkService::subscribeVip(1, done); },
            [](const VipStatusItem& status) { EXPECT_TRUE(status.isVip); }),
        expectValue<VipStatusItem>(
            "my status", noBody("GET", "/vip/status"), MockReply::json(kStatus),
            [](auto done) { NetworkService::getMyVipStatus(done); },
            [](const VipStatusItem& status) {
                EXPECT_EQ(status.level, 2);
                EXPECT_EQ(status.remainingDays, 12);
                // Shows that a date without a time, 2025-01-31, is parsed and not dropped as
                // unknown.
                EXPECT_TRUE(status.endAt.has_value());
            }),
        expectValue<std::vector<VipBenefitItem>>(
            "benefits", noBody("GET", "/vip/benefits"),
            MockReply::envelope(json::array(
                {{{"id", 1}, {"name", "专属标识"}, {"description", "d"}, {"icon", "crown"}, {"min_level", 1}}})),
            [](auto done) { NetworkService::getVipBenefits(done); }),
        expectValue<BalanceInfoItem>(
            "balance", noBody("GET", "/user/balance"), MockReply::envelope(kBalance),
            [](auto done) { NetworkService::getBalance(done); },
            [](const BalanceInfoItem& balance) {
                // Exact comparison works because 128.5 has an exact binary form. A sample value
                // such as 0.1 would depend on rounding being the same on both sides.
                EXPECT_EQ(balance.balance, 128.5);
                EXPECT_EQ(balance.points, 3200);
            }),
        expectValue<BalanceInfoItem>("recharge keeps the fraction",
                                     withBody("POST", "/user/recharge", R"({"amount":6.5,"pay_method":"alipay"})"),
                                     MockReply::envelope(kBalance),
                                     [](auto done) { NetworkService::rechargeBalance(6.5, done); }),
        expectValue<std::vector<PointsProductItem>>(
            "points products without a category",
            noBody("GET", "/points/products", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({{{"id", 3},
                                              {"name", "头像框"},
                                              {"points_price", 500},
                                              {"stock", 8},
                                              {"exchange_count", 2},
                                              {"is_hot", "yes"}}})),
            [](auto done) { NetworkService::getPointsProducts(std::nullopt, done); },
            [](const std::vector<PointsProductItem>& list) { EXPECT_FALSE(list.at(0).isHot); }),
        expectValue<std::vector<PointsProductItem>>(
            "points products of a category",
            noBody("GET", "/points/products", {{"page", "1"}, {"page_size", "20"}, {"category", "virtual"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getPointsProducts("virtual", done); }),
        expectValue<bool>("exchange one unit", withBody("POST", "/points/exchange", R"({"product_id":3,"quantity":1})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::exchangePointsProduct(3, done); }),
        expectValue<std::vector<PointsRecordItem>>(
            "ledger without a type", noBody("GET", "/points/records", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({{{"id", 1},
                                              {"change_type", "earn"},
                                              {"change_amount", 5},
                                              {"balance_after", 105},
                                              {"reason", "签到"},
                                              {"created_at", "2024-05-01 08:30:00"}}})),
            [](auto done) { NetworkService::getPointsRecords(std::nullopt, done); },
            [](const std::vector<PointsRecordItem>& list) { EXPECT_TRUE(list.at(0).isIncome()); }),
        expectValue<std::vector<PointsRecordItem>>(
            "spent points, page 2",
            noBody("GET", "/points/records", {{"page", "2"}, {"page_size", "20"}, {"type", "spend"}}),
            MockReply::envelope(json::array()),
            [](auto done) { NetworkService::getPointsRecords("spend", 2, 20, done); }),
    });
}

// Missing or malformed fields must end in an error, so that a caller never sees a balance or
// status filled in with made-up values.
TEST_F(MembershipEndpointsTest, IncompleteRecordsFail) {
    // The balance lacks only total_spent, which makes that key required. An end_at of "" counts as
    // a bad date and not as an absent one. The failed purchase shows that a non-zero envelope
    // code, here 1, is reported as serverError even though its data is null, the same data that
    // bool operations accept when the envelope signals success.
    runCases({
        expectError<BalanceInfoItem>("a balance without its spending total", noBody("GET", "/user/balance"),
                                     MockReply::envelope({{"balance", 1}, {"points", 2}, {"total_recharge", 3}}),
                                     NetworkError::Kind::decodingError,
                                     [](auto done) { NetworkService::getBalance(done); }),
        expectError<VipStatusItem>(
            "a status whose end date is empty text", noBody("GET", "/vip/status"),
            MockReply::envelope({{"level", 1}, {"end_at", ""}, {"total_days", 1}, {"remaining_days", 1}}),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getMyVipStatus(done); }),
        expectError<VipStatusItem>("a failed purchase",
                                   withBody("POST", "/vip/subscribe", R"({"package_id":1,"pay_method":"balance"})"),
                                   MockReply::envelope(nullptr, 1, "余额不足"), NetworkError::Kind::serverError,
                                   [](auto done) { NetworkService::subscribeVip(1, done); }),
    });
}

} // namespace
