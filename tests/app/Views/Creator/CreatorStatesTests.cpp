/*
 * Takes the creator dashboard through very large figures, no revenue, a lost connection and an
 * ended session, with a snapshot of each. The dashboard is pushed onto a plain screen in a tab,
 * with its reply registered beforehand where one is needed. Successful loads wait for one revenue
 * request; failing ones wait through the repeated attempts until the message shows.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Navigation/Screens/Me.h"
#include "Services/NetworkService.h"
#include "Views/Common/LoadingView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

constexpr const char* stateRevenuePath = "/dashboard/revenue";

// The creator's dashboard, pushed from the Me tab, in the states users meet.
class CreatorStatesTest : public testsupport::StateScreenTest {
protected:
    // Returns without waiting for the answer, so the caller chooses between waiting for a request
    // and waiting through retries.
    void open() {
        showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(Screens::makeCreatorDashboard(), false);
        harness->advance(0.1);
    }
    bool overlayShows() const { return harness->find<LoadingView>(); }
};

TEST_F(CreatorStatesTest, TenDigitFiguresAndAFullTrend) {
    json trend = json::array();
    // Months below 10 get a leading zero, as in "2026-03". Revenue climbs from 1235567890 in
    // January to 1246567890 in December, so the bars are tall and nearly equal.
    for (int month = 1; month <= 12; ++month)
        trend.push_back({{"month", "2026-" + std::string(month < 10 ? "0" : "") + std::to_string(month)},
                         {"revenue", 1234567890.0 + month * 1000000.0},
                         {"withdrawn", 0}});
    backend().on("GET", stateRevenuePath,
                 MockReply::envelope({{"total_revenue", 9999999999.99},
                                      {"monthly_revenue", 1234567890.5},
                                      {"withdrawn_amount", 8765432109.0},
                                      {"available_balance", 9876543210.99},
                                      {"revenue_trend", trend}}));
    open();
    waitForRequests("GET", stateRevenuePath, 1);
    EXPECT_FALSE(overlayShows());
    for (const char* figure : {"¥9876543210.99", "¥9999999999.99", "¥1234567890.50", "¥8765432109.00"})
        EXPECT_TRUE(harness->findByText(figure)) << figure << " in full";
    EXPECT_TRUE(snapshotState(*harness, "creator/long-figures", true));
}

TEST_F(CreatorStatesTest, NoRevenueYet) {
    // Here the server does report zeros, unlike the failures below, where no amount is known.
    backend().on("GET", stateRevenuePath,
                 MockReply::envelope({{"total_revenue", 0},
                                      {"monthly_revenue", 0},
                                      {"withdrawn_amount", 0},
                                      {"available_balance", 0},
                                      {"revenue_trend", json::array()}}));
    open();
    waitForRequests("GET", stateRevenuePath, 1);
    EXPECT_TRUE(harness->shows("暂无收益数据"));
    EXPECT_TRUE(snapshotState(*harness, "creator/empty", true));
}

TEST_F(CreatorStatesTest, OfflineOrSessionExpired) {
    struct Case {
        const char* name;
        bool expired;
        const char* toast;
    };
    // The offline text is only a fragment of the message, so it is searched for as a part and not
    // as the whole text.
    const Case cases[] = {
        {"creator/offline", false, "网络"},
        {"creator/session-expired", true, "登录已过期，请重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expired) {
            // The offline case ran before this one, so the app is pointed at the mock back end
            // again to receive the 401.
            NetworkService::setBaseURLOverride(backend().baseURL());
            expireSession();
            backend().on("GET", stateRevenuePath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
        } else {
            goOffline();
        }
        open();
        // The page's failure says it, alone.
        EXPECT_TRUE(waitThroughRetries(*harness, [&] {
            // Both are needed: the message must be there and the overlay gone, or the snapshot
            // would catch the page still loading.
            return harness->findContainingText(c.toast) && !overlayShows();
        })) << c.toast;
        harness->advance(0.3);
        EXPECT_TRUE(snapshotState(*harness, std::string(c.name) + "-toast"));
        // Once the toast has gone, the page still says why it holds no figures: the figures are
        // out (with a retry), or the session has ended and the page offers to sign in.
        harness->advance(5);
        EXPECT_FALSE(toastShows(c.toast));
        if (c.expired) {
            // An ended session leads to signing in, while a lost connection may come back and so
            // keeps the retry.
            expectSignInPage();
            EXPECT_FALSE(harness->shows("重试")) << "no retry helps an ended session";
        } else {
            EXPECT_TRUE(harness->shows("重试"));
            EXPECT_FALSE(harness->shows("¥0.00")) << "no zeros for amounts not told";
        }
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
    }
}

} // namespace
