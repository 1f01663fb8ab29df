/*
 * Runs the search results screen against a mocked GET /search and reads back what the user would
 * see. Each test registers its replies, opens the screen in a navigation stack through the
 * fixture, waits for rows or for quiet, then checks row titles, pushed screens and the requests
 * recorded. Held replies fix the order in which answers arrive, so that a superseded search can be
 * made to answer last. Replies have to be registered before the step that triggers the request,
 * because the screen searches as soon as it opens with a text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Profile/ProfileSearchResultsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// Lists 2 games, 3 posts and 1 user, so the tests expect 6 rows: the topic gets none, although
// total_count says 7. Post 11 has no title, and its row must read its content instead.
const json hits = {{"games", json::array({{{"id", 1}, {"name", "游戏一"}}, {{"id", 2}, {"name", "游戏二"}}})},
                   {"posts", json::array({{{"id", 10}, {"title", "帖子一"}},
                                          {{"id", 11}, {"content", "正文二"}},
                                          {{"id", 12}, {"title", "帖子三"}, {"user", {{"id", 3}}}}})},
                   {"users", json::array({{{"id", 55}, {"nickname", "阿强"}}})},
                   {"topics", json::array({{{"id", 9}, {"name", "话题"}}})},
                   {"total_count", 7}};

class SearchResultsTest : public posttest::PostScreenTest {
protected:
    // Replaces the screen held before, so one test can open several in turn.
    void open(std::optional<std::string> query) {
        screen = std::make_shared<ProfileSearchResultsViewController>(std::move(query));
        show(screen);
    }
    // Looked up afresh on each call, as the table is gone from the screen while a failure page
    // stands in its place; the result is then null.
    ui::TableView* table() { return harness->find<ui::TableView>(); }
    std::shared_ptr<ProfileSearchResultsViewController> screen;
    // Takes the first non-empty text of each row as its title. A row without any text adds
    // nothing, so the result can be shorter than the row count. It needs a table on the screen.
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (int row = 0; row < table()->numberOfRows(0); ++row) {
            // Brings the row into view and lays it out first, so that there is a cell to read for
            // rows below the fold too.
            table()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
            harness->layout();
            auto cell = table()->cellForRowAt({0, row});
            for (const auto& view : cell->contentView().subviews().front()->subviews())
                if (auto text = ScreenHarness::text(*view); text && !text->empty()) {
                    shown.push_back(*text);
                    break;
                }
        }
        return shown;
    }
};

TEST_F(SearchResultsTest, NoQueryNoRequest) {
    // A missing query and an empty one must behave alike.
    for (std::optional<std::string> query : {std::optional<std::string>(), std::optional<std::string>("")}) {
        open(query);
        settle();
        EXPECT_EQ(backend().requestCount(), 0u);
        EXPECT_EQ(table()->numberOfRows(0), 0);
        ASSERT_TRUE(harness->find<ui::SegmentedControl>());
        EXPECT_EQ(harness->find<ui::SegmentedControl>()->selectedSegmentIndex(), 0);
        harness->pullToRefresh(*table());
        harness->advance(0.5);
        EXPECT_FALSE(table()->refreshControl()->isRefreshing()) << "an empty bar ends the pull at once";
        EXPECT_EQ(backend().requestCount(), 0u);
    }
}

TEST_F(SearchResultsTest, HitsListGamesPostsUsersAndOpenTheirScreens) {
    backend().on("GET", "/search", MockReply::envelope(hits));
    open("王");
    waitFor([&] { return table()->numberOfRows(0) == 6; }, "the hits");
    EXPECT_EQ(titles(), (std::vector<std::string>{"游戏一", "游戏二", "帖子一", "正文二", "帖子三", "阿强"}));
    EXPECT_EQ(backend().requests("GET", "/search").at(0).queryValue("page"), "1");
    EXPECT_TRUE(harness->snapshot("profile/search-results.png"));

    struct Case {
        int row;
        const char* title;
    };
    // With the hits in order, row 0 is the first game, row 2 the first post (after two games) and
    // row 5 the user. A null title means only the push itself is checked.
    const Case cases[] = {{0, "游戏详情"}, {2, nullptr}, {5, "用户资料"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        table()->scrollToRow({0, c.row}, ui::TableViewScrollPosition::Middle, false);
        harness->layout();
        harness->tap(table()->cellForRowAt({0, c.row}).get());
        harness->advance(0.6);
        // The list plus the screen just pushed. Stopping here on failure keeps the pop below from
        // running on the wrong stack.
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        if (c.title) {
            EXPECT_EQ(navigation->topViewController()->title(), c.title);
        }
        navigation->popViewController(false);
        harness->advance(0.3);
    }
}

TEST_F(SearchResultsTest, EachSegmentShowsItsKindAndAnotherTextsHitsNeverStay) {
    backend().on("GET", "/search", MockReply::envelope(hits));
    open("王");
    waitFor([&] { return table()->numberOfRows(0) == 6; }, "the hits");
    struct Case {
        int segment;
        std::vector<std::string> titles;
    };
    // Ends on segment 0 to show that narrowing to one kind loses none of the other hits.
    const Case cases[] = {
        {1, {"游戏一", "游戏二"}},
        {2, {"帖子一", "正文二", "帖子三"}},
        {3, {"阿强"}},
        {0, {"游戏一", "游戏二", "帖子一", "正文二", "帖子三", "阿强"}},
    };
    auto* segment = harness->find<ui::SegmentedControl>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        // segmentRect is relative to the control, so the control's left edge in the window is
        // added to reach the point to tap.
        const core::Rect frame = ScreenHarness::frameInWindow(*segment);
        harness->tapAt({frame.minX() + segment->segmentRect(c.segment).midX(), frame.midY()});
        // A change of segment also sends the search again, so its reply has to land before the
        // rows are read.
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(titles(), c.titles) << "the hits of the kind chosen, not all of them";
    }

    // Takes the place of the reply registered above for the same path, so the next search fails.
    backend().on("GET", "/search", MockReply::envelope(nullptr, 500, "搜索失败"));
    auto* bar = harness->find<ui::SearchBar>();
    // Setting the text does not stand for a search by itself here; the search key's callback is
    // called directly after it.
    bar->setText("李");
    screen->searchButtonClicked(*bar);
    waitFor([&] { return harness->findContainingText("搜索失败") != nullptr; }, "the failure");
    EXPECT_FALSE(table()) << "no hit of 王 passes for one of 李";
    EXPECT_FALSE(toastShows("搜索失败")) << "the failure page says it, once";
    EXPECT_TRUE(harness->shows("重试")) << "the failure in the list's place, not an empty list";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "profile-search/failed", true));
}

// Back from a hit, the text shown is searched again quietly: the hits stay until the answer
// replaces them, and a reply of the search before that one, coming late, is dropped.
TEST_F(SearchResultsTest, ShownAgainTheTextIsSearchedAgainAndALateEarlierSearchIsDropped) {
    auto first = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/search",
                 MockReply::envelope({{"users", json::array({{{"id", 1}, {"nickname", "旧"}}})}, {"total_count", 1}})
                     .heldUntil(first));
    open("王");
    // The first request must have reached the backend before the reply is replaced below, or it
    // would be answered with the six hits and nothing would arrive late.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("GET", "/search", MockReply::envelope(hits));
    // A blank screen pushed and popped makes the results appear a second time, which is what
    // starts the second search.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitFor([&] { return table() && table()->numberOfRows(0) == 6; }, "the search again");
    // Only now does the first search answer, with one row. Had it been accepted, the count would
    // fall from 6 to 1.
    first->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(table()->numberOfRows(0), 6);
    EXPECT_FALSE(harness->findByText("旧"));
    const auto sent = backend().requests("GET", "/search");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].queryValue("q"), "王");
}

TEST_F(SearchResultsTest, SegmentsRepeatTheSearchAndANewerOneWins) {
    auto older = std::make_shared<testsupport::MockGate>();
    // One handler serves both searches and chooses by the text: 慢 is held back until the gate
    // opens, and other texts get the six hits at once.
    backend().on("GET", "/search", [older](const testsupport::RecordedRequest& request) {
        if (request.queryValue("q") == "慢")
            return MockReply::envelope({{"users", json::array({{{"id", 1}, {"nickname", "旧"}}})}, {"total_count", 1}})
                .heldUntil(older);
        return MockReply::envelope(hits);
    });
    open("慢");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    auto* bar = harness->find<ui::SearchBar>();
    bar->setText("新");
    // The loading overlay covers the screen while a search runs; the keyboard's search key still
    // reaches the bar.
    screen->searchButtonClicked(*bar);
    waitFor([&] { return table()->numberOfRows(0) == 6; }, "the newer search");
    // The older search's reply lands after the newer one's.
    older->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(table()->numberOfRows(0), 6) << "the superseded reply was dropped";
    EXPECT_FALSE(harness->findByText("旧"));
    const auto sent = backend().requests("GET", "/search");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].queryValue("q"), "新");
    EXPECT_EQ(sent[1].queryValue("page"), "1");

    // From here each search fails while the hits of 新 are still held, and the text is unchanged,
    // so the old rows may stay.
    backend().on("GET", "/search", MockReply::envelope(nullptr, 500, "搜索失败"));
    auto* segment = harness->find<ui::SegmentedControl>();
    const core::Rect frame = ScreenHarness::frameInWindow(*segment);
    harness->tapAt({frame.minX() + segment->segmentRect(3).midX(), frame.midY()});
    // Either a toast or words on the page will do; the test does not fix which.
    waitFor([&] { return toastShows("搜索失败") || harness->findContainingText("搜索失败"); }, "the failure");
    EXPECT_EQ(backend().requests("GET", "/search").back().queryValue("q"), "新") << "a segment repeats the search";
    EXPECT_EQ(titles(), std::vector<std::string>{"阿强"}) << "the users of the hits held stay";
    harness->pullToRefresh(*table());
    // Four in all: 慢, 新, the segment's repeat and this pull.
    waitFor([&] { return backend().requests("GET", "/search").size() == 4; }, "the pull");
    settle();
    // The pull was answered with the failure, and its spinner must end all the same.
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
}

} // namespace
