/*
 * Takes the points centre, its shop and its history through failure, empty lists and very long
 * content, and snapshots the results. Each state gets a newly shown screen: the test sets the
 * replies or the base address, drops the old navigation and shows the controller again. Offline is
 * simulated by pointing the network layer at another address, so those requests don't reach the
 * mocked back end or its counts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Navigation/Screens/Points.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Points/PointsMallViewController.h"
#include "Views/Points/PointsRecordsViewController.h"
#include "platform/core/TimeZone.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// Forty characters, as a long product name or reason reads.
constexpr const char* stateLongName = "战队徽章金属材质限量版附赠收藏证书与专属编号以及全队签名海报和定制礼盒一套";

// The price is 64-bit because the tests pass 9999999999, which doesn't fit in 32 bits. The
// exchange count has ten digits as well, to strain the layout.
json stateCentreProduct(int64_t id, const char* name, int64_t price) {
    return {{"id", id}, {"name", name}, {"points_price", price}, {"stock", 9}, {"exchange_count", 1234567890}};
}
// The shop reads its price from "points", where the centre's product uses "points_price", so the
// two builders can't be swapped.
json stateShopProduct(int64_t id, const char* name, int64_t points) {
    return {{"id", id}, {"name", name}, {"description", "说明"}, {"points", points}, {"type", "virtual"}};
}
// The type comes from the sign of the amount, so 20 is "earn" and -1234567890 is "spend". The
// balance is beyond 32 bits.
json stateLedgerEntry(int64_t id, const char* reason, int64_t amount) {
    return {{"id", id},
            {"change_type", amount > 0 ? "earn" : "spend"},
            {"change_amount", amount},
            {"balance_after", 9876543210},
            {"reason", reason},
            {"created_at", "2026-03-05 14:07:00"}};
}

// The points centre, its shop and its history in the states users meet: offline, empty, and long
// names with ten-digit figures.
class PointsStatesTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        // Fixes the shared time zone so that the dates in the history snapshots don't vary with
        // the machine.
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
    }
    void TearDown() override {
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    // Points the app at port 1 of the local machine, where no server is expected to listen, so
    // requests fail to connect. The override is static and outlasts a screen, so a test that needs
    // the mocked back end afterwards has to set its address again.
    void goOffline() { NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1"); }
    // Looks for a visible view, since a hidden one may remain in the tree and must not count as
    // shown.
    bool emptyShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }
};

TEST_F(PointsStatesTest, CentreOfflineAndLong) {
    goOffline();
    show(Screens::makePoints());
    // A failed read is tried again before the error appears, so the wait has to last through those
    // retries.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); }));
    EXPECT_FALSE(emptyShows()) << "a failure is not an empty shop";
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "points/centre-offline", true));

    // Puts the mocked back end's address back before the next screen is shown, or that screen
    // would load offline too.
    NetworkService::setBaseURLOverride(backend().baseURL());
    navigation.reset();
    backend().on(
        "GET", "/user/balance",
        MockReply::envelope({{"balance", 1.0}, {"points", 9876543210}, {"total_recharge", 1.0}, {"total_spent", 0.0}}));
    backend().on("GET", "/points/products",
                 MockReply::envelope(json::array(
                     {stateCentreProduct(1, stateLongName, 9999999999), stateCentreProduct(2, "改名卡", 300)})));
    backend().on("GET", "/points/records", MockReply::envelope(json::array()));
    show(Screens::makePoints());
    // The offline requests went to another address, so the first request logged here belongs to
    // the second screen.
    waitForRequests("GET", "/points/products", 1);
    waitForRequests("GET", "/user/balance", 1);
    EXPECT_TRUE(snapshotState(*harness, "points/centre-long", true));
}

// Goes from empty to long to offline. Offline comes last, so no step after it needs the mocked
// address again.
TEST_F(PointsStatesTest, ShopEmptyOfflineAndLong) {
    backend().on("GET", "/points/balance", MockReply::envelope(1200));
    backend().on("GET", "/points/products", MockReply::envelope(json::array()));
    show(std::make_shared<PointsMallViewController>());
    waitForRequests("GET", "/points/products", 1);
    EXPECT_TRUE(emptyShows());
    EXPECT_TRUE(snapshotState(*harness, "points/shop-empty", true));

    // The new replies are in place before the second shop is shown, because showing it starts the
    // reads.
    backend().on("GET", "/points/balance", MockReply::envelope(9876543210));
    backend().on("GET", "/points/products",
                 MockReply::envelope(json::array(
                     {stateShopProduct(1, stateLongName, 9999999999), stateShopProduct(2, "改名卡", 500)})));
    navigation.reset();
    show(std::make_shared<PointsMallViewController>());
    // The log still holds the empty shop's request, so the second screen's read makes two.
    waitForRequests("GET", "/points/products", 2);
    EXPECT_FALSE(emptyShows());
    EXPECT_TRUE(snapshotState(*harness, "points/shop-long", true));

    goOffline();
    navigation.reset();
    show(std::make_shared<PointsMallViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); }));
    EXPECT_TRUE(snapshotState(*harness, "points/shop-offline", true));
}

TEST_F(PointsStatesTest, HistoryEmptyOfflineAndLong) {
    backend().on("GET", "/points/records", MockReply::envelope(json::array()));
    show(std::make_shared<PointsRecordsViewController>());
    waitForRequests("GET", "/points/records", 1);
    EXPECT_TRUE(emptyShows());
    EXPECT_TRUE(snapshotState(*harness, "points/history-empty", true));

    // Combines a long reason and a ten-digit gain with a short row and a ten-digit loss, so both
    // signs and both lengths share one snapshot.
    backend().on("GET", "/points/records",
                 MockReply::envelope(
                     json::array({stateLedgerEntry(1, stateLongName, 9999999999), stateLedgerEntry(2, "每日签到", 20),
                                  stateLedgerEntry(3, "兑换改名卡", -1234567890)})));
    navigation.reset();
    show(std::make_shared<PointsRecordsViewController>());
    // Counts the empty history's request together with this one.
    waitForRequests("GET", "/points/records", 2);
    EXPECT_FALSE(emptyShows());
    EXPECT_TRUE(snapshotState(*harness, "points/history-long", true));

    goOffline();
    navigation.reset();
    show(std::make_shared<PointsRecordsViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); }));
    // Lets some time pass after the error becomes visible, so the snapshot isn't taken at its
    // first moment.
    harness->advance(0.3);
    EXPECT_TRUE(snapshotState(*harness, "points/history-offline", true));
}

} // namespace
