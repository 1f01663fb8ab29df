/*
 * Checks a DataDashboardViewModel: how it formats numbers, which callbacks its loads fire, and
 * what it keeps when a load fails. Replies are registered per path and the model's callbacks land
 * in a shared log, which is compared as a whole. loadAllData sends five requests and reports once
 * for all of them, whereas the single loads report for themselves. State carries over from step to
 * step within a test, so the order of the cases is part of what they check.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModels/DataDashboardViewModel.h"
#include "ViewModelTest.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

// The posts counts, 15500 here and 3 in the content reply, are the old values a later failure has
// to leave in place.
const json overviewReply = {
    {"total_users", 900}, {"active_users", 120}, {"total_posts", 15500}, {"revenue", 88.5}, {"growth_rate", -2.26}};
const json activityReply = {{"date", "2026-12-01"}, {"active_users", 40}, {"sessions", 77}, {"avg_duration", 125.9}};
const json contentReply = {{"posts", 3}, {"comments", 9}};
const json interactionReply = {{"impressions", 1000}, {"clicks", 12}, {"ctr", 1.2}};
const json revenueReply = {{"revenue", 66.6}, {"orders", 4}};

// A refusal inside the envelope: an error code and a message, with null for data.
MockReply failure(const char* message) { return MockReply::envelope(nullptr, 1001, message); }

class DataDashboardViewModelTest : public viewmodeltest::ViewModelTest<DataDashboardViewModel> {
protected:
    // Each reply is tied to its path, so the order in which the five requests arrive does not
    // matter. A later call sets new replies for the next load.
    void answerAll(MockReply overview, MockReply activity, MockReply content, MockReply interaction,
                   MockReply revenue) {
        backend().on("GET", "/dashboard/overview", std::move(overview));
        backend().on("GET", "/dashboard/activity", std::move(activity));
        backend().on("GET", "/dashboard/content", std::move(content));
        backend().on("GET", "/dashboard/interaction", std::move(interaction));
        backend().on("GET", "/dashboard/revenue", std::move(revenue));
    }
};

TEST_F(DataDashboardViewModelTest, FormattersAsTheDashboardWritesThem) {
    struct Count {
        int64_t value;
        const char* text;
    };
    // 9999 is just below the threshold and stays as it is; 10000 / 10000 gives 1.0万. The signed
    // value is compared, not its size, so -20000 is not shortened.
    for (const Count& c : {Count{0, "0"}, Count{9999, "9999"}, Count{10000, "1.0万"}, Count{-20000, "-20000"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(model->formatNumber(c.value), c.text);
    }
    struct Amount {
        double value;
        const char* currency;
        const char* growth;
    };
    // The plus depends on the value before rounding: 0.04 gives +0.0%, while -0.04 gets no plus
    // and also loses its minus once it rounds to zero. The currency has two decimals, so it still
    // shows -0.04. NaN becomes dashes in both.
    const Amount amounts[] = {
        {0, "¥0.00", "+0.0%"},    {-0.04, "¥-0.04", "0.0%"},   {-2.26, "¥-2.26", "-2.3%"},
        {0.04, "¥0.04", "+0.0%"}, {12.34, "¥12.34", "+12.3%"}, {std::numeric_limits<double>::quiet_NaN(), "¥--", "--%"},
    };
    for (const Amount& a : amounts) {
        SCOPED_TRACE(a.value);
        EXPECT_EQ(model->formatCurrency(a.value), a.currency);
        EXPECT_EQ(model->growthRateText(a.value), a.growth);
    }
    EXPECT_TRUE(log.empty()) << "formatting reports nothing";
}

TEST_F(DataDashboardViewModelTest, LoadAllReportsOnceWhateverFailsAndKeepsWhatFailed) {
    answerAll(MockReply::envelope(overviewReply), MockReply::envelope(activityReply), MockReply::envelope(contentReply),
              MockReply::envelope(interactionReply), MockReply::envelope(revenueReply));
    model->loadAllData();
    ASSERT_TRUE(waitForLog(4, 0.3)) << testing::PrintToString(log);
    // Five replies, but one set of callbacks for the whole load.
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
    ASSERT_TRUE(model->overview && model->activityData && model->contentData && model->interactionData &&
                model->revenueData);
    EXPECT_EQ(model->overview->totalPosts, 15500);
    EXPECT_DOUBLE_EQ(model->revenueData->revenue, 66.6);

    struct Case {
        const char* name;
        bool overviewFails;
        bool othersFail;
    };
    // The overview fails in both cases, so its 15500 must survive two loads. The content keeps 3
    // while it fails, then takes 300 in the second case, which shows that one failure does not
    // hold back the other parts.
    const Case cases[] = {{"all five fail", true, true}, {"only the overview fails", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Makes the count of five below belong to this load alone.
        backend().clearRequests();
        const json newer = {{"posts", 300}};
        answerAll(c.overviewFails ? failure("总览失败") : MockReply::envelope(overviewReply),
                  c.othersFail ? failure("活跃失败") : MockReply::envelope(activityReply),
                  c.othersFail ? failure("内容失败") : MockReply::envelope(newer),
                  c.othersFail ? failure("互动失败") : MockReply::envelope(interactionReply),
                  c.othersFail ? failure("收益失败") : MockReply::envelope(revenueReply));
        model->loadAllData();
        ASSERT_TRUE(waitForLog(4, 0.3)) << testing::PrintToString(log);
        EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"})) << "never onError";
        EXPECT_EQ(backend().requestCount(), 5u);
        ASSERT_TRUE(model->overview);
        EXPECT_EQ(model->overview->totalPosts, 15500) << "a failure keeps the last totals";
        EXPECT_EQ(model->contentData->posts, c.othersFail ? 3 : 300);
    }
    // These three have loads of their own and are not among the five requests.
    EXPECT_TRUE(model->activityDetailData.empty());
    EXPECT_TRUE(model->revenueDetailData.empty());
    EXPECT_TRUE(model->aiSuggestions.empty()) << "loading all leaves the series and the suggestions alone";
}

TEST_F(DataDashboardViewModelTest, OnlyTheOverviewReportsLoading) {
    struct Case {
        const char* name;
        const char* path;
        void (DataDashboardViewModel::*load)();
        bool fails;
        std::vector<std::string> expected;
    };
    // The good overview comes before the failing one, so the check after the loop also shows that
    // the failure did not erase it. Apart from the overview, a load logs success and update, or
    // just its error.
    const Case cases[] = {
        {"overview",
         "/dashboard/overview",
         &DataDashboardViewModel::loadOverview,
         false,
         {"loading", "loaded", "success", "update"}},
        {"overview fails",
         "/dashboard/overview",
         &DataDashboardViewModel::loadOverview,
         true,
         {"loading", "loaded", "error 出错了"}},
        {"activity", "/dashboard/activity", &DataDashboardViewModel::loadActivityData, false, {"success", "update"}},
        {"content fails", "/dashboard/content", &DataDashboardViewModel::loadContentData, true, {"error 出错了"}},
        {"interaction",
         "/dashboard/interaction",
         &DataDashboardViewModel::loadInteractionData,
         false,
         {"success", "update"}},
        {"revenue fails", "/dashboard/revenue", &DataDashboardViewModel::loadRevenueData, true, {"error 出错了"}},
        {"suggestions",
         "/dashboard/suggestions",
         &DataDashboardViewModel::loadAISuggestions,
         false,
         {"success", "update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Suggestions are a list and the other replies are objects. Empty ones are enough, because
        // a missing field does not make a reply fail.
        const bool isList = std::string(c.path) == "/dashboard/suggestions";
        backend().on("GET", c.path,
                     c.fails ? failure("出错了") : MockReply::envelope(isList ? json::array() : json::object()));
        (model.get()->*c.load)();
        ASSERT_TRUE(waitForLog(c.expected.size(), 0.3)) << testing::PrintToString(log);
        EXPECT_EQ(log, c.expected);
    }
    EXPECT_TRUE(model->activityData && model->interactionData);
    EXPECT_TRUE(model->overview) << "the first overview arrived";
    // Content and revenue are loaded here by failing cases alone, so they must still be unset.
    EXPECT_FALSE(model->contentData || model->revenueData) << "failures store nothing";
}

TEST_F(DataDashboardViewModelTest, DetailSeriesSendTheDatesOnlyWhenGiven) {
    backend().on("POST", "/dashboard/activity/detail",
                 MockReply::envelope(json::array({activityReply, activityReply})));
    backend().on("POST", "/dashboard/revenue/detail", MockReply::envelope(json::array({revenueReply})));
    model->loadActivityDetail("daily");
    model->loadRevenueDetail("monthly", "2026-01-01", "2026-06-30");
    // Two loads are out at once, and each adds success and update, with no loading entry.
    ASSERT_TRUE(waitForLog(4, 0.3)) << testing::PrintToString(log);
    EXPECT_EQ(model->activityDetailData.size(), 2u);
    ASSERT_EQ(model->revenueDetailData.size(), 1u);
    EXPECT_EQ(model->revenueDetailData[0].orders, 4);

    const auto activity = backend().requests("POST", "/dashboard/activity/detail");
    const auto revenue = backend().requests("POST", "/dashboard/revenue/detail");
    ASSERT_EQ(activity.size(), 1u);
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(activity[0].json(), (json{{"type", "daily"}}));
    EXPECT_EQ(revenue[0].json(), (json{{"type", "monthly"}, {"start_date", "2026-01-01"}, {"end_date", "2026-06-30"}}));

    log.clear();
    backend().on("POST", "/dashboard/activity/detail", MockReply::envelope(json::array()));
    // The dates are independent: an end without a start is sent by itself, and no start_date key
    // appears.
    model->loadActivityDetail("daily", std::nullopt, "2026-06-30");
    ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);
    EXPECT_TRUE(model->activityDetailData.empty()) << "an empty reply empties the series";
    // Index 1 is this request, since the one from the first half of the test is still recorded.
    EXPECT_EQ(backend().requests("POST", "/dashboard/activity/detail")[1].json(),
              (json{{"type", "daily"}, {"end_date", "2026-06-30"}}));
}

TEST_F(DataDashboardViewModelTest, AReleasedViewModelFiresNothing) {
    auto afterRelease = std::make_shared<testsupport::MockGate>();
    answerAll(MockReply::envelope(overviewReply).heldUntil(afterRelease),
              MockReply::envelope(activityReply).heldUntil(afterRelease),
              MockReply::envelope(contentReply).heldUntil(afterRelease),
              MockReply::envelope(interactionReply).heldUntil(afterRelease),
              MockReply::envelope(revenueReply).heldUntil(afterRelease));
    backend().on("GET", "/dashboard/suggestions", MockReply::envelope(json::array()).heldUntil(afterRelease));
    model->loadAllData();
    model->loadAISuggestions();
    // Five requests from loadAllData and one for the suggestions must be out before the model
    // goes, or the test would not cover their replies.
    ASSERT_TRUE(backend().waitForRequests(6));
    // Loading may already have been reported while the model was alive; what counts is what comes
    // after the release.
    log.clear();
    model.reset();
    afterRelease->open();
    settle(5);
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
}

} // namespace
