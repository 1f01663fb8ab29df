/*
 * Checks the live ranking screen, where a segmented control picks one of three rankings and a
 * table lists its anchors by place. The mock backend mostly answers from the type parameter of the
 * request, so the names in the rows tell which ranking they belong to. A test registers its
 * handler, opens the screen, waits for the first rows and then switches segments. Gates delay
 * chosen replies to create late answers, and the tests expect the table to follow the latest
 * choice whatever order the replies land in.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Live/LiveRankViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;

// The user id is derived from the place (place 5 gives 105), so rows with different places have
// different users.
json rankRow(int64_t rank, const std::string& name, double score, int64_t lives) {
    return {{"rank", rank}, {"user_id", 100 + rank}, {"username", name}, {"score", score}, {"live_count", lives}};
}

class LiveRankTest : public LiveDiscoveryScreenTest {
protected:
    // Waits for the request alone, so a test still has to wait for the rows. The handler for
    // /live/rank must be registered beforehand.
    void open() {
        screen = std::make_shared<LiveRankViewController>();
        show(screen);
        waitForRequests("GET", "/live/rank", 1);
        table = findIn<ui::TableView>(*screen->view());
        segments = findIn<ui::SegmentedControl>(*screen->view());
    }
    // The first line of every row, row by row.
    std::vector<std::string> titles() {
        // Asks the screen for the cells directly instead of searching the visible ones, so rows
        // scrolled out of sight are included.
        std::vector<std::string> shown;
        for (int row = 0; row < table->numberOfRows(0); ++row)
            shown.push_back(screen->cellForRowAt(*table, {0, row})->textLabel()->text());
        return shown;
    }
    // Sets the segment and then sends the ValueChanged event itself, which is what makes the
    // screen act on the choice.
    void choose(int segment) {
        segments->setSelectedSegmentIndex(segment);
        segments->sendActions(ui::ControlEvent::ValueChanged);
    }

    std::shared_ptr<LiveRankViewController> screen;
    ui::TableView* table = nullptr;
    ui::SegmentedControl* segments = nullptr;
};

TEST(LiveRankFiguresTest, ScoresLoseTheirFraction) {
    // The fraction is cut towards zero: 1234.9 gives 1234, where rounding would give 1235, and
    // -2.5 gives -2, where rounding down would give -3.
    struct Case {
        double score;
        int64_t lives;
        const char* line;
    } cases[] = {
        {1234.9, 12, "分数: 1234 · 直播: 12场"}, {-2.5, 0, "分数: -2 · 直播: 0场"}, {80, 3, "分数: 80 · 直播: 3场"}};
    for (const Case& c : cases) {
        LiveRank::RankItem item;
        item.score = c.score;
        item.liveCount = c.lives;
        EXPECT_EQ(LiveRank::figuresLine(item), c.line);
    }
}

// The anchors leading each ranking, so that a row tells which ranking it came from.
std::string leaderOf(const std::string& type, int place) {
    // "gift" and a missing type both end at the last name, so a popularity request sent without
    // its type would show the wrong leader and fail.
    const std::string leader = type == "popularity" ? "人气王小鱼" : type == "revenue" ? "夜行者" : "星辰大海";
    return leader + (place == 1 ? "" : "的徒弟");
}

// The rows come by place whatever order the server sent them in: "5." never stands above "1.".
TEST_F(LiveRankTest, EachSegmentAsksForItsRankingShownByPlace) {
    // Sends place 5 ahead of place 1 on purpose, so the expected order can come only from sorting
    // on the screen.
    backend().on("GET", "/live/rank", [](const testsupport::RecordedRequest& request) {
        const std::string type = request.queryValue("type").value_or("");
        return MockReply::envelope(
            json::array({rankRow(5, leaderOf(type, 5), 1234.9, 12), rankRow(1, leaderOf(type, 1), 80, 3)}));
    });
    open();
    waitFor([&] { return table->numberOfRows(0) == 2; }, "the popularity ranking");
    EXPECT_EQ(titles(), (std::vector<std::string>{"1. 人气王小鱼", "5. 人气王小鱼的徒弟"}));
    EXPECT_TRUE(harness->findByText("分数: 1234 · 直播: 12场"));
    EXPECT_TRUE(harness->snapshot("live/rank.png"));

    // Popularity is chosen at the start, so it comes last here, once another segment has been
    // chosen and it can be switched to.
    struct Case {
        int segment;
        const char* type;
    } cases[] = {{1, "revenue"}, {2, "gift"}, {0, "popularity"}};
    std::size_t requests = 1;
    for (const Case& c : cases) {
        choose(c.segment);
        waitForRequests("GET", "/live/rank", ++requests);
        EXPECT_EQ(backend().requests("GET", "/live/rank").back().queryValue("type"), c.type);
        EXPECT_EQ(titles(), (std::vector<std::string>{"1. " + leaderOf(c.type, 1), "5. " + leaderOf(c.type, 5)}));
    }
}

// Anchors without a place come after the placed ones, in the order sent; one sent without a name
// reads as not known.
TEST_F(LiveRankTest, AnAnchorWithoutAPlaceShowsNoRankAndComesLast) {
    // Places 0 and -1 both count as no place. Sorting by the raw number would put 夜行者 (-1) first;
    // instead both follow the placed rows and keep the order in which they were sent.
    backend().on("GET", "/live/rank",
                 MockReply::envelope(json::array({rankRow(0, "新人主播", 5, 1), rankRow(2, "", 10, 2),
                                                  rankRow(-1, "夜行者", 3, 1), rankRow(1, "人气王小鱼", 900, 30)})));
    open();
    waitFor([&] { return table->numberOfRows(0) == 4; }, "the ranking");
    EXPECT_EQ(titles(), (std::vector<std::string>{"1. 人气王小鱼", "2. --", "新人主播", "夜行者"}));
    EXPECT_FALSE(harness->findContainingText("-1."));
    // Scores show without a fraction, so "0." could come only from a printed place 0 and not from
    // a score such as 10 or 900.
    EXPECT_FALSE(harness->findContainingText("0."));
}

TEST_F(LiveRankTest, ALateReplyOfThePreviousSegmentIsDropped) {
    auto revenue = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/live/rank", [revenue](const testsupport::RecordedRequest& request) {
        const std::string type = request.queryValue("type").value_or("");
        // The type doubles as the anchor's name, so "1. gift" on screen proves which reply filled
        // the table.
        MockReply reply = MockReply::envelope(json::array({rankRow(1, type, 1, 1)}));
        return type == "revenue" ? reply.heldUntil(revenue) : reply;
    });
    open();
    waitFor([&] { return table->numberOfRows(0) == 1; }, "the first ranking");
    choose(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    choose(2);
    waitForRequests("GET", "/live/rank", 3);
    // Lets the gift ranking settle while the revenue reply is still held, so that opening the gate
    // afterwards makes the older reply the last to land.
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_TRUE(harness->findByText("1. gift"));
    // The revenue ranking lands after the gift ranking it was superseded by.
    revenue->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(harness->findByText("1. gift"));
    EXPECT_FALSE(harness->findByText("1. revenue"));
}

TEST_F(LiveRankTest, ALateReplyOfARankingChosenAgainIsDropped) {
    // Revenue, gift, then revenue again: the first revenue reply lands last and must not replace
    // the second one's rows.
    auto firstRevenue = std::make_shared<testsupport::MockGate>();
    // The count is shared with the handler and lives as long as the handler does. It tells the two
    // revenue requests apart, which look the same in their parameters.
    auto revenueAsked = std::make_shared<int>(0);
    backend().on("GET", "/live/rank", [firstRevenue, revenueAsked](const testsupport::RecordedRequest& request) {
        const std::string type = request.queryValue("type").value_or("");
        if (type != "revenue") return MockReply::envelope(json::array({rankRow(1, type, 1, 1)}));
        // Comparing the type of a reply with the chosen segment is not enough here, as both
        // replies are for revenue; the screen has to know which request was the latest.
        const bool first = ++*revenueAsked == 1;
        MockReply reply = MockReply::envelope(json::array({rankRow(1, first ? "旧榜" : "新榜", 1, 1)}));
        return first ? reply.heldUntil(firstRevenue) : reply;
    });
    open();
    waitFor([&] { return table->numberOfRows(0) == 1; }, "the first ranking");
    choose(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    choose(2);
    waitForRequests("GET", "/live/rank", 3);
    choose(1);
    waitForRequests("GET", "/live/rank", 4);
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_TRUE(harness->findByText("1. 新榜"));
    firstRevenue->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(harness->findByText("1. 新榜"));
    EXPECT_FALSE(harness->findByText("1. 旧榜"));
}

// A ranking that could not be had says why in the list's place, with a retry that asks for it
// again; no row of the ranking left stands under the one chosen, not even while it loads.
TEST_F(LiveRankTest, AFailedSwitchIsAFailurePageWhoseRetryReadsTheRankingAgain) {
    // The unreadable row has the fields of rankRow except live_count, so the reply succeeds but
    // cannot be parsed. The refused one fails with a message of the server's, and that message is
    // what the page must show.
    struct Case {
        const char* name;
        MockReply failure;
        const char* words;
    } cases[] = {
        {"unreadable",
         MockReply::envelope(json::array({{{"rank", 1}, {"user_id", 1}, {"username", "乙"}, {"score", 2}}})),
         "数据解析失败: 数据格式不正确"},
        {"refused", MockReply::envelope(nullptr, 500, "排行榜维护中"), "排行榜维护中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto revenue = std::make_shared<testsupport::MockGate>();
        auto revenueAsked = std::make_shared<int>(0);
        backend().on("GET", "/live/rank", [&c, revenue, revenueAsked](const testsupport::RecordedRequest& request) {
            if (request.queryValue("type") != "revenue")
                return MockReply::envelope(json::array({rankRow(1, "甲", 1, 1)}));
            // From the second revenue request on the ranking can be had, which lets the retry
            // succeed.
            if (++*revenueAsked > 1) return MockReply::envelope(json::array({rankRow(1, "夜行者", 7, 2)}));
            // The case is const, so the gate is put on a copy of its reply.
            MockReply failure = c.failure;
            return failure.heldUntil(revenue);
        });
        open();
        waitFor([&] { return table->numberOfRows(0) == 1; }, "the popularity ranking");
        choose(1);
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        // The held reply keeps the screen loading at this point, so an empty table shows that the
        // old rows went at the switch and not when the failure arrived.
        EXPECT_EQ(table->numberOfRows(0), 0) << "the popularity rows do not stand under 收益榜 while it loads";
        EXPECT_FALSE(harness->shows("1. 甲"));
        revenue->open();
        waitFor([&] { return harness->findByText(c.words) != nullptr; }, "the failure in the list's place");
        EXPECT_TRUE(harness->shows(c.words));
        EXPECT_TRUE(harness->shows(ErrorView::retryTitle));
        EXPECT_FALSE(harness->shows("1. 甲"));
        EXPECT_TRUE(harness->toastTexts().empty()) << "the page says it; no toast repeats it";
        EXPECT_TRUE(testsupport::snapshotState(*harness, std::string("live/rank-failed-") + c.name, true));

        ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
        // The third request of this pass, after popularity and the failed revenue. It must ask for
        // revenue again, not for the ranking the screen opened with.
        waitForRequests("GET", "/live/rank", 3);
        EXPECT_EQ(backend().requests("GET", "/live/rank").back().queryValue("type"), "revenue");
        waitFor([&] { return table->numberOfRows(0) == 1; }, "the ranking read again");
        EXPECT_TRUE(harness->shows("1. 夜行者"));
        EXPECT_FALSE(harness->shows(c.words));
        EXPECT_FALSE(harness->shows(ErrorView::retryTitle));
        // Prepares the next pass: the old screen is let go and replaced by an empty one, and the
        // recorded requests are cleared. Otherwise open() would count requests of this pass and
        // stop waiting before the new screen had asked.
        screen.reset();
        show(std::make_shared<ui::ViewController>());
        backend().clearRequests();
    }
}

} // namespace
