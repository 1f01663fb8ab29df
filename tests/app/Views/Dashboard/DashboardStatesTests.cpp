/*
 * Drives the data centre page through extreme content: very long figures, a long suggestion, no
 * suggestions, and no network. A test that expects data first registers the six replies with
 * answer(), then pushes the page with open(), then blocks in waitForAll() until the loads have
 * ended. The offline test registers nothing and waits for the retry button instead. Each test ends
 * in state snapshots taken after its text checks.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <iterator>
#include <memory>
#include <string>

#include "Navigation/Screens/Me.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// The order here is a contract with the replies array in answer(), which is matched to these paths
// by index alone.
constexpr const char* statePaths[] = {"/dashboard/overview",    "/dashboard/activity", "/dashboard/content",
                                      "/dashboard/interaction", "/dashboard/revenue",  "/dashboard/suggestions"};

// The data centre, pushed from the Me tab, in the states users meet.
class DashboardStatesTest : public testsupport::StateScreenTest {
protected:
    // Only the suggestions differ between tests, so the other five replies are fixed at wide
    // values that strain the tiles. Call this before open(), since the page sends its requests as
    // soon as it is shown.
    void answer(const json& suggestions) {
        // The duration and the average order value are given as floating point, while the counts
        // stay whole numbers.
        const double big = static_cast<double>(longFigure);
        const json replies[] = {
            {{"total_users", longFigure},
             {"active_users", longFigure},
             {"new_users", longFigure},
             {"total_posts", longFigure},
             {"total_comments", longFigure},
             {"total_likes", longFigure},
             {"total_views", longFigure},
             {"revenue", 9999999999.99},
             {"growth_rate", 1234.5}},
            {{"active_users", longFigure}, {"new_users", longFigure}, {"sessions", longFigure}, {"avg_duration", big}},
            {{"posts", longFigure}, {"comments", longFigure}, {"likes", longFigure}, {"shares", longFigure}},
            {{"impressions", longFigure}, {"clicks", longFigure}, {"ctr", 99.99}, {"engagement", 100}},
            {{"revenue", 9999999999.99}, {"orders", longFigure}, {"avg_order_value", big}, {"refund_rate", 12.5}},
            suggestions,
        };
        // The loop runs over the paths, so a path added without a reply at the same index would
        // read past the end of replies.
        for (std::size_t index = 0; index < std::size(statePaths); ++index)
            backend().on("GET", statePaths[index], MockReply::envelope(replies[index]));
    }
    // The page is pushed above an empty root controller in the tab, which gives it a real
    // navigation stack to sit in.
    void open() {
        showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(Screens::makeDataDashboard(), false);
        harness->advance(0.1);
    }
    bool overlayShows() const { return harness->find<LoadingView>(); }
    void waitForAll() {
        // Both conditions are needed. Without the request count, the wait could end before the
        // overlay had first appeared.
        waitFor([&] { return backend().requestCount() >= std::size(statePaths) && !overlayShows(); }, "the six loads");
        settle();
    }
    ui::ScrollView& page() const { return *harness->find<ui::ScrollView>(); }
};

TEST_F(DashboardStatesTest, TenDigitFiguresAndALongSuggestion) {
    const std::string description = "最近三十天里，晚上八点到十点发布的攻略类帖子获得的互动是其他时段的三倍以上，建议把"
                                    "重要内容集中在这个时段发布，并在发布后一小时内回复评论。";
    answer(json::array(
        {{{"id", 1}, {"type", "content"}, {"title", longName}, {"description", description}, {"priority", 1}},
         {{"id", 2}, {"type", "content"}, {"title", "优化封面"}, {"description", "封面更清晰"}, {"priority", 9}}}));
    open();
    waitForAll();
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(snapshotState(*harness, "dashboard/long-figures", true));
    // The suggestions lie below the figures, so the page is scrolled to the description before the
    // second snapshot. The assertion stops the test if the text is not on the page.
    ASSERT_TRUE(harness->scrollTo(harness->findByText(description)));
    EXPECT_TRUE(snapshotState(*harness, "dashboard/long-suggestion", true));
}

TEST_F(DashboardStatesTest, NoSuggestionsYet) {
    // An empty array is a successful answer, so the page must show its empty text here and not a
    // failure.
    answer(json::array());
    open();
    waitForAll();
    ASSERT_TRUE(harness->scrollTo(harness->findByText("暂无AI建议")));
    EXPECT_TRUE(snapshotState(*harness, "dashboard/no-suggestions", true));
}

// Offline from the start the page has no figure: the failure's words and a retry take its place,
// with no card standing empty behind them and no toast on top.
TEST_F(DashboardStatesTest, Offline) {
    // Going offline comes before the push, so even the first load fails. waitForAll() would not
    // fit, because it counts requests that reached the mock backend.
    goOffline();
    open();
    // The overlay must be gone as well as the retry shown, so the checks read the page after its
    // last attempt.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return harness->shows("重试") && !overlayShows(); }));
    harness->advance(5);
    EXPECT_TRUE(harness->findContainingText("网络")) << "the failure's own words";
    EXPECT_FALSE(harness->shows("数据加载失败，下拉刷新重试")) << "no empty card behind the failure page";
    EXPECT_FALSE(toastShows("网络"));
    EXPECT_TRUE(snapshotState(*harness, "dashboard/offline", true));
}

} // namespace
