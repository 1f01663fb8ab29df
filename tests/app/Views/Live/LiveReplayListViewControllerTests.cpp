/*
 * Drives the replay list screen against a mock back end: how it pages, what it shows when a page
 * fails and how it refreshes when it comes back into view, plus the text of a row's figures line.
 * The screen tests queue their replies before show, because showing the screen sends the first
 * request, and the replies are used up in request order. Row counts are checked together with the
 * recorded request targets, so a page asked for twice or applied too late is noticed. A reply held
 * behind a gate leaves a request open while the test looks at the screen.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Live/LiveReplayViewController.h"
#include "Views/Live/LiveReplayListViewController.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;

// Ids run upward from firstId, so replays(21, 7) holds 21 to 27 and follows replays(1, 20) without
// overlap. The title carries the id, which lets a test tell from the text which reply a row came
// from.
json replays(int64_t firstId, int count) {
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", "回放" + std::to_string(id)},
                        {"anchor_name", "主播"},
                        {"duration", 3725},
                        {"view_count", 15230},
                        {"created_at", "2024-05-01 20:00"}});
    return list;
}

class LiveReplayListTest : public LiveDiscoveryScreenTest {};

// Minutes are cut, not rounded, and do not roll over into hours: 3725 seconds is 62 minutes with 5
// seconds dropped, 59 seconds is 0, and 3600 is 60. Views stay plain digits even at 123456.
TEST(LiveReplayFiguresTest, WholeMinutesViewsAndTheDateAsSent) {
    struct Case {
        int64_t duration;
        int64_t views;
        const char* line;
    } cases[] = {{3725, 15230, "62分钟 · 15230观看 · 2024-05-01 20:00"},
                 {59, 0, "0分钟 · 0观看 · 2024-05-01 20:00"},
                 {3599, 123456, "59分钟 · 123456观看 · 2024-05-01 20:00"},
                 {3600, 1, "60分钟 · 1观看 · 2024-05-01 20:00"}};
    for (const Case& c : cases) {
        LiveReplayList::LiveReplay replay;
        replay.duration = c.duration;
        replay.viewCount = c.views;
        replay.createdAt = "2024-05-01 20:00";
        EXPECT_EQ(LiveReplayList::figuresLine(replay), c.line);
    }
}

// Twenty rows count as a full page, so another is asked for; seven are a short page, which ends
// the list.
TEST_F(LiveReplayListTest, PagesOneAtATimeUntilAShortPage) {
    auto secondPage = std::make_shared<testsupport::MockGate>();
    backend().on(
        "GET", "/live/replays",
        std::vector{MockReply::envelope(replays(1, 20)), MockReply::envelope(replays(21, 7)).heldUntil(secondPage)});
    auto screen = std::make_shared<LiveReplayListViewController>();
    show(screen);
    auto* table = findIn<ui::TableView>(*screen->view());
    waitFor([&] { return table->numberOfRows(0) == 20; }, "page 1");
    EXPECT_TRUE(harness->findByText("62分钟 · 15230观看 · 2024-05-01 20:00"));
    EXPECT_TRUE(harness->snapshot("live/replays.png"));
    scrollToEnd(*table);
    // The second scroll has to happen while page 2 is still open. Without this wait the request
    // count could be checked before page 2 was even asked for.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    scrollToEnd(*table);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("GET", "/live/replays").size(), 2u) << "one page at a time";
    // Opening the gate lets page 2 in, and its rows are added to those shown: 20 + 7 = 27.
    secondPage->open();
    waitFor([&] { return table->numberOfRows(0) == 27; }, "page 2");
    scrollToEnd(*table);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(targets("/live/replays"), (std::vector<std::string>{"/live/replays?page=1", "/live/replays?page=2"}));

    // Rows count from zero, so row 2 is the third replay, id 3, the same element as replays(1,
    // 20)[2] below.
    table->tapRow({0, 2});
    harness->advance(0.5);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    auto* player = dynamic_cast<LiveReplayViewController*>(harness->navigationStack().back());
    ASSERT_TRUE(player) << "a replay plays in the replay player";
    EXPECT_EQ(player->replayId, replays(1, 20)[2]["id"].get<int64_t>());
    waitForRequests("GET", "/live/replays/{id}", 1);
    EXPECT_EQ(backend().requests("GET", "/live/replays/{id}")[0].path,
              "/live/replays/" + std::to_string(player->replayId));
}

// A first page that could not be had says why in the list's place, never as an empty list, and its
// retry asks for page 1 again.
TEST_F(LiveReplayListTest, AnUnreadableFirstPageIsAFailurePageWhoseRetryAsksAgain) {
    // Only the first of twenty rows lacks its anchor_name, yet the whole page is refused; the
    // nineteen readable rows are not shown on their own.
    json broken = replays(1, 20);
    broken[0].erase("anchor_name");
    backend().on("GET", "/live/replays", std::vector{MockReply::envelope(broken), MockReply::envelope(replays(1, 2))});
    auto screen = std::make_shared<LiveReplayListViewController>();
    show(screen);
    waitForRequests("GET", "/live/replays", 1);
    auto* table = findIn<ui::TableView>(*screen->view());
    EXPECT_EQ(table->numberOfRows(0), 0);
    EXPECT_TRUE(harness->shows("数据解析失败: 数据格式不正确"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/replays-failed", true));
    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    waitForRequests("GET", "/live/replays", 2);
    ASSERT_EQ(targets("/live/replays").size(), 2u);
    EXPECT_EQ(targets("/live/replays").back(), "/live/replays?page=1");
    waitFor([&] { return table->numberOfRows(0) == 2; }, "the page again");
    EXPECT_FALSE(harness->shows(ErrorView::retryTitle));
}

// A later page that failed keeps the rows shown without a word, and the next scroll asks for it
// again.
TEST_F(LiveReplayListTest, AFailedLaterPageKeepsTheRowsAndIsAskedForAgain) {
    // The second reply fails page 2 and the third answers the same page asked for again, giving 20
    // + 3 = 23 rows.
    backend().on("GET", "/live/replays",
                 std::vector{MockReply::envelope(replays(1, 20)), MockReply::envelope(nullptr, 500, "稍后再试"),
                             MockReply::envelope(replays(21, 3))});
    auto screen = std::make_shared<LiveReplayListViewController>();
    show(screen);
    auto* table = findIn<ui::TableView>(*screen->view());
    waitFor([&] { return table->numberOfRows(0) == 20; }, "page 1");
    scrollToEnd(*table);
    waitForRequests("GET", "/live/replays", 2);
    EXPECT_EQ(table->numberOfRows(0), 20);
    EXPECT_FALSE(harness->shows(ErrorView::retryTitle));
    EXPECT_TRUE(harness->toastTexts().empty());
    // The table already stands at its end, so it goes back to the top first; the next scrollToEnd
    // is then a real move towards the end.
    harness->scrollTo(*table, {0, 0});
    scrollToEnd(*table);
    waitFor([&] { return table->numberOfRows(0) == 23; }, "page 2 asked for again");
    // A failed page does not move the page number on: page=2 is asked for twice, and page=3 not at
    // all.
    EXPECT_EQ(targets("/live/replays"),
              (std::vector<std::string>{"/live/replays?page=1", "/live/replays?page=2", "/live/replays?page=2"}));
}

// Shown again (back from a replay), page 1 is read again quietly: the rows stay until it replaces
// them, and a reply of the read before it that comes late is dropped.
TEST_F(LiveReplayListTest, ShownAgainPageOneIsReadAgainQuietly) {
    auto late = std::make_shared<testsupport::MockGate>();
    // Each read has its own id range and row count (3, 1 and 2 rows), so the rows on screen tell
    // which read they came from.
    backend().on("GET", "/live/replays",
                 std::vector{MockReply::envelope(replays(1, 3)), MockReply::envelope(replays(100, 1)).heldUntil(late),
                             MockReply::envelope(replays(200, 2))});
    backend().on("GET", "/live/replays/{id}", MockReply::envelope(nullptr, 404, "回放不存在"));
    auto screen = std::make_shared<LiveReplayListViewController>();
    show(screen);
    auto* table = findIn<ui::TableView>(*screen->view());
    waitFor([&] { return table->numberOfRows(0) == 3; }, "page 1");
    // Each round covers the list with a replay and comes back, which starts one more read. The
    // first return's read stays held while the second return's read is answered, so the two
    // replies arrive out of order.
    for (int cover = 0; cover < 2; ++cover) {
        table->tapRow({0, 0});
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
        if (cover == 0) {
            ASSERT_TRUE(backend().waitForHeldReplies(1));
            EXPECT_EQ(table->numberOfRows(0), 3) << "the rows stay while page 1 is read again";
        }
    }
    waitForRequests("GET", "/live/replays", 3);
    EXPECT_TRUE(harness->shows("回放200"));
    // The older reply is let go only after the newer one is on screen. Were it applied, the table
    // would fall from 2 rows to 1.
    late->open();
    settle();
    harness->layout();
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_FALSE(harness->findByText("回放100")) << "the older read's reply is dropped";
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
