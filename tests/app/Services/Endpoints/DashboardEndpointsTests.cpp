/*
 * Checks the dashboard operations of NetworkService: the request each call sends and the figures
 * it reads from a canned reply. Table rows cover overview, activity, content, interaction, revenue
 * and suggestions, and a second table covers values of the wrong JSON kind. Two operations read
 * different records from the same revenue path, so they share one reply that holds the fields of
 * both. A separate test makes both calls and compares the recorded requests with each other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RequestShapes.h"
#include "Services/Endpoints/DashboardEndpoints.h"
#include "support/OperationTable.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// An empty subclass, so the tests get their own suite name while runCases, backend and call come
// from the base.
class DashboardEndpointsTest : public testsupport::OperationTable {};

// One reply that both readers of GET /dashboard/revenue understand.
const json kRevenue = {{"date", "2024-05-01"},
                       {"revenue", 88.5},
                       {"orders", 3},
                       {"avg_order_value", 29.5},
                       {"refund_rate", 1.2},
                       {"total_revenue", 1000},
                       {"monthly_revenue", 200},
                       {"withdrawn_amount", 300},
                       {"available_balance", 700},
                       {"revenue_trend", json::array({{{"month", "2024-04"}, {"revenue", 150}}})}};

// Each reader picks its own fields from kRevenue and must tolerate the other's: the series point
// checks orders, the summary checks the balance and the trend.
TEST_F(DashboardEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Date bounds are optional and leave no key when nullopt: with neither bound the body is just
    // the type, with a start date it gains start_date but no end date. The activity series answers
    // with one empty object, which has to decode as a record. A whole number is accepted for a
    // fractional figure, so ctr 3 reads as 3.0.
    runCases({
        expectValue<DataDashboardOverviewItem>(
            "overview", noBody("GET", "/dashboard/overview"),
            MockReply::envelope({{"total_posts", 12000}, {"growth_rate", -2.5}}),
            [](auto done) { NetworkService::getDashboardOverview(done); },
            [](const DataDashboardOverviewItem& item) {
                EXPECT_EQ(item.totalPosts, 12000);
                // Exact comparison is fine, since -2.5 has an exact binary form. The negative sign
                // also shows that shrinking figures are accepted.
                EXPECT_EQ(item.growthRate, -2.5);
                // total_users is missing from the reply, so a missing figure reads as zero and is
                // not an error.
                EXPECT_EQ(item.totalUsers, 0);
            }),
        expectValue<ActivityDataItem>(
            "activity", noBody("GET", "/dashboard/activity"), MockReply::envelope({{"sessions", 40}}),
            [](auto done) { NetworkService::getActivityData(done); },
            [](const ActivityDataItem& item) { EXPECT_EQ(item.sessions, 40); }),
        expectValue<std::vector<ActivityDataItem>>(
            "activity series with no bounds", withBody("POST", "/dashboard/activity/detail", R"({"type":"daily"})"),
            MockReply::envelope(json::array({json::object()})),
            [](auto done) { NetworkService::getDashboardActivityDetail("daily", std::nullopt, std::nullopt, done); }),
        expectValue<ContentDataItem>("content", noBody("GET", "/dashboard/content"),
                                     MockReply::envelope({{"posts", 3}}),
                                     [](auto done) { NetworkService::getContentData(done); }),
        expectValue<InteractionDataItem>(
            "interaction", noBody("GET", "/dashboard/interaction"), MockReply::envelope({{"ctr", 3}}),
            [](auto done) { NetworkService::getInteractionData(done); },
            [](const InteractionDataItem& item) { EXPECT_EQ(item.ctr, 3.0); }),
        expectValue<RevenueDataItem>(
            "revenue as a series point", noBody("GET", "/dashboard/revenue"), MockReply::envelope(kRevenue),
            [](auto done) { NetworkService::getRevenueData(done); },
            [](const RevenueDataItem& item) { EXPECT_EQ(item.orders, 3); }),
        expectValue<std::vector<RevenueDataItem>>(
            "revenue series from a start date",
            withBody("POST", "/dashboard/revenue/detail", R"({"type":"monthly","start_date":"2024-01-01"})"),
            MockReply::envelope(json::array()),
            [](auto done) { NetworkService::getRevenueDetail("monthly", "2024-01-01", std::nullopt, done); }),
        expectValue<std::vector<AISuggestionItem>>(
            "suggestions", noBody("GET", "/dashboard/suggestions"),
            MockReply::envelope(json::array({{{"id", 1}, {"title", "多发视频"}, {"priority", 1}}})),
            [](auto done) { NetworkService::getAISuggestions(done); },
            [](const std::vector<AISuggestionItem>& list) {
                // Ties the numeric priority 1 to its displayed badge. Using at() makes an empty
                // list throw instead of reading past its end, so no size check comes first.
                EXPECT_EQ(suggestionPriorityBadge(list.at(0).priority), "高");
            }),
        expectValue<CreatorRevenueData>(
            "revenue as the creator's summary", noBody("GET", "/dashboard/revenue"), MockReply::envelope(kRevenue),
            [](auto done) { NetworkService::getCreatorRevenueData(done); },
            [](const CreatorRevenueData& data) {
                EXPECT_EQ(data.availableBalance, 700.0);
                // Guards the dereference on the next line, which needs a trend to be present.
                ASSERT_TRUE(data.revenueTrend);
                EXPECT_EQ(data.revenueTrend->at(0).month, "2024-04");
            }),
    });
}

// Compares the two requests with each other instead of with literals; the table above already pins
// the method and path of both.
TEST_F(DashboardEndpointsTest, BothRevenueReadersSendTheSameRequest) {
    // One registered reply serves both calls, and nothing clears the request log between them, so
    // it ends up holding two entries.
    backend().on("GET", "/dashboard/revenue", MockReply::envelope(kRevenue));
    ASSERT_TRUE(call<RevenueDataItem>([](auto done) { NetworkService::getRevenueData(done); }));
    ASSERT_TRUE(call<CreatorRevenueData>([](auto done) { NetworkService::getCreatorRevenueData(done); }));
    // Read after both calls have returned, so the list holds the pair in calling order.
    const auto requests = backend().requests();
    // Stops here if a request is missing or doubled, because the comparisons index entries 0 and
    // 1.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, requests[1].method);
    // The target includes any query string, so a parameter added to one reader alone would show up
    // here.
    EXPECT_EQ(requests[0].target, requests[1].target);
    EXPECT_EQ(requests[0].body, requests[1].body);
}

// Sent bare: a record whose members all have defaults also reads from an envelope object itself.
TEST_F(DashboardEndpointsTest, AWrongKindFailsTheFigures) {
    // Numbers are not rounded to fit: 12.5 clicks must give decodingError, not 12. The second row
    // puts the wrong kind one level down, a number as the month of a trend point, and that must
    // fail the summary as a whole.
    runCases({
        expectError<InteractionDataItem>("clicks with a fraction", noBody("GET", "/dashboard/interaction"),
                                         MockReply::json({{"clicks", 12.5}}), NetworkError::Kind::decodingError,
                                         [](auto done) { NetworkService::getInteractionData(done); }),
        expectError<CreatorRevenueData>("a trend point whose month is a number", noBody("GET", "/dashboard/revenue"),
                                        MockReply::json({{"revenue_trend", json::array({{{"month", 4}}})}}),
                                        NetworkError::Kind::decodingError,
                                        [](auto done) { NetworkService::getCreatorRevenueData(done); }),
    });
}

} // namespace
