/*
 * Checks the search results screen: one request brings posts, users, games and topics, and a
 * segmented control picks which of them the table lists. The fixture queues a reply, shows the
 * screen in a tab and waits for the loading overlay to go; tests then switch segments, pull to
 * refresh or open rows and read the row texts. Replies held by a gate let a test look at the
 * screen during a search, or make an old answer arrive after a newer one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Models/Coding/ApiDateReader.h"
#include "Views/OtherUser/OtherUserProfileViewController.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Search/SearchResultsViewController.h"
#include "Views/Topic/TopicDetailViewController.h"
#include "platform/core/Date.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/RefreshControl.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The values are the indexes of the segmented control, so their order must follow the order of its
// segments.
enum Segment { all = 0, posts = 1, users = 2, games = 3, topics = 4 };

// The second post and the second game lack most fields, to bring out the texts that stand in for
// them. The total of 99 does not fit the six entries, so it would be noticed if it were shown.
json fullReply() {
    return {{"posts", json::array({{{"id", 1},
                                    {"title", "打野思路分享"},
                                    {"content", "前期刷野路线与入侵时机。"},
                                    {"user", {{"id", 5}, {"nickname", "野区霸主"}}}},
                                   {{"id", 2}, {"title", "无作者的帖子"}}})},
            {"users", json::array({{{"id", 20}, {"nickname", "夜行者"}, {"bio", "只玩打野"}}})},
            {"games", json::array({{{"id", 30}, {"name", "王者荣耀"}, {"category", "MOBA"}, {"rating", 4}},
                                   {{"id", 31}, {"name", "无评分"}}})},
            {"topics", json::array({{{"id", 40}, {"name", "打野教学"}}})},
            {"total_count", 99}};
}

// The results of one keyword, pushed onto a tab's stack as a screen that holds them would be.
class SearchResultsTest : public testsupport::FeedScreenTest {
protected:
    // Waits for the request first and then for the overlay to go; the overlay's absence alone
    // could also be seen before the search starts.
    void open(MockReply reply, std::string keyword = "打野") {
        backend().on("GET", "/search", std::move(reply));
        showInTab(std::make_shared<SearchResultsViewController>(std::move(keyword)));
        waitForRequests("GET", "/search", 1);
        harness->waitUntil([&] { return !overlayShows(); });
        harness->layout();
    }
    // For tests that need the table to be there. tableShown() returns null instead, for those that
    // check whether it is there at all.
    ui::TableView& table() const {
        return harness->require<ui::TableView>([](const ui::TableView&) { return true; });
    }
    ui::TableView* tableShown() const { return harness->find<ui::TableView>(); }
    // The index is set before ValueChanged is sent, so whoever handles the event reads the new
    // segment. The drain and the layout let the table change before the caller reads it.
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->drain();
        harness->layout();
    }
    bool emptyStateShows() const {
        return harness->findByText("未找到相关结果") && harness->findByText("换个关键词试试吧");
    }
    // The overlay is known by its text, so other text with "加载中" in it would count as the overlay
    // too.
    bool overlayShows() const { return harness->findContainingText("加载中") != nullptr; }
    std::size_t searches() { return backend().requests("GET", "/search").size(); }
};

TEST_F(SearchResultsTest, OneRequestFillsEverySegmentAndSwitchingSendsNothing) {
    open(MockReply::envelope(fullReply()));
    EXPECT_EQ(navigation->topViewController()->title(), "搜索结果");
    const auto request = backend().requests("GET", "/search").at(0);
    EXPECT_EQ(request.queryValue("q"), "打野");
    EXPECT_EQ(request.queryValue("page"), "1");
    EXPECT_EQ(request.queryValue("page_size"), "20");
    // The request names no type, so the one reply covers all kinds of result and switching
    // segments needs no further search.
    EXPECT_FALSE(request.queryValue("type"));

    struct Case {
        int segment;
        std::vector<std::vector<std::string>> rows;
        std::vector<double> heights;
    };
    // The first segment lists posts and then users, and leaves games and topics to their own
    // segments. A post row reads author, time, title, content: a missing author becomes "用户", a
    // missing time or content stays empty. A game without a category reads "游戏" and one without a
    // rating "暂无评分", while a rating of 4 is written "⭐ 4.0".
    const Case cases[] = {
        {all,
         {{"野区霸主", "", "打野思路分享", "前期刷野路线与入侵时机。"},
          {"用户", "", "无作者的帖子", ""},
          {"夜行者", "只玩打野"}},
         {140, 140, 70}},
        {posts,
         {{"野区霸主", "", "打野思路分享", "前期刷野路线与入侵时机。"}, {"用户", "", "无作者的帖子", ""}},
         {140, 140}},
        {users, {{"夜行者", "只玩打野"}}, {70}},
        {games, {{"王者荣耀", "MOBA", "⭐ 4.0"}, {"无评分", "游戏", "暂无评分"}}, {80, 80}},
        {topics, {{"#打野教学"}}, {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        switchTo(c.segment);
        ASSERT_TRUE(tableShown());
        EXPECT_FALSE(emptyStateShows());
        // An ASSERT, because the loop below uses the row number as an index into the expected rows
        // and heights.
        ASSERT_EQ(table().numberOfRows(0), static_cast<int>(c.rows.size()));
        for (int row = 0; row < table().numberOfRows(0); ++row) {
            EXPECT_EQ(rowTexts(table(), row), c.rows[static_cast<std::size_t>(row)]);
            EXPECT_DOUBLE_EQ(table().rectForRow({0, row}).height(), c.heights[static_cast<std::size_t>(row)]);
        }
        if (c.segment == all || c.segment == games) {
            table().scrollToRow({0, 0}, ui::TableViewScrollPosition::None, false);
            harness->advance(1);
            EXPECT_TRUE(harness->snapshot(c.segment == all ? "search/results-all.png" : "search/results-games.png"));
        }
    }
    // Lets anything still under way finish, so that a request sent late by a switch would be
    // counted.
    settle();
    EXPECT_EQ(searches(), 1u);
    EXPECT_FALSE(harness->findContainingText("99")) << "the total is not shown";
}

TEST_F(SearchResultsTest, APostShowsHowLongAgoItWasPosted) {
    // Three hours and one minute back, 10860 seconds. The spare minute keeps the age above three
    // full hours, and the time the test takes cannot bring it near four.
    const std::string hourAgo = ApiDateReader::shared().format(core::Date::now().addingTimeInterval(-3 * 3600 - 60));
    open(MockReply::envelope(
        {{"posts", json::array({{{"id", 1}, {"title", "标题"}, {"created_at", hourAgo}}})}, {"total_count", 1}}));
    EXPECT_EQ(rowTexts(table(), 0), (std::vector<std::string>{"用户", "3小时前", "标题", ""}));
}

TEST_F(SearchResultsTest, ASegmentWithoutHitsShowsTheEmptyStateInsteadOfItsList) {
    open(MockReply::envelope({{"games", json::array({{{"id", 30}, {"name", "王者荣耀"}}})}, {"total_count", 1}}));
    struct Case {
        int segment;
        bool empty;
    };
    // The one hit is a game, so the first segment is empty too, though the reply's total is 1:
    // that segment covers posts and users.
    for (const Case& c :
         {Case{all, true}, Case{posts, true}, Case{users, true}, Case{games, false}, Case{topics, true}}) {
        SCOPED_TRACE(c.segment);
        switchTo(c.segment);
        EXPECT_EQ(emptyStateShows(), c.empty);
        // The list is taken away when there is nothing to show, not left in place without rows.
        EXPECT_EQ(tableShown() == nullptr, c.empty);
        if (c.segment == users) {
            harness->advance(1);
            EXPECT_TRUE(harness->snapshot("search/results-empty.png"));
        }
    }
}

TEST_F(SearchResultsTest, APullRepeatsTheSearchAndAFailureKeepsWhatWasFound) {
    open(MockReply::envelope(fullReply()));
    switchTo(users);
    auto repeated = std::make_shared<testsupport::MockGate>();
    // The first pull gets a new user, held back until the overlay has been seen; the second pull
    // gets the failure.
    backend().on("GET", "/search",
                 std::vector<MockReply>{MockReply::envelope({{"users", json::array({{{"id", 21}, {"username", "xm"}}})},
                                                             {"total_count", 1}})
                                            .heldUntil(repeated),
                                        MockReply::envelope(nullptr, 500, "搜索服务繁忙")});
    harness->pullToRefresh(table());
    harness->drain();
    // The reply is still held here, so the search cannot have ended before this check.
    EXPECT_TRUE(overlayShows()) << "a pull shows a new overlay";
    waitForRequests("GET", "/search", 2);
    repeated->open();
    harness->waitUntil([&] { return !overlayShows(); });
    harness->layout();
    // The pull sends the same query as the first search, keyword and paging included.
    EXPECT_EQ(backend().requests("GET", "/search").at(1).query, backend().requests("GET", "/search").at(0).query);
    EXPECT_FALSE(table().refreshControl()->isRefreshing());
    EXPECT_EQ(harness->require<ui::SegmentedControl>().selectedSegmentIndex(), users) << "the segment stays";
    // The new answer replaces the old users. Without a nickname the username "xm" is shown, and
    // without a bio a standing phrase.
    EXPECT_EQ(rowTexts(table(), 0), (std::vector<std::string>{"xm", "这个人很懒，什么都没写"}));

    harness->pullToRefresh(table());
    waitForRequests("GET", "/search", 3);
    harness->waitUntil([&] { return toastShows("搜索服务繁忙"); });
    harness->layout();
    EXPECT_TRUE(toastShows("搜索服务繁忙"));
    EXPECT_FALSE(overlayShows());
    // What the last search found stays: a failure is neither "nothing found" nor a blank list.
    for (int segment : {all, users}) {
        SCOPED_TRACE(segment);
        // The last good answer held no posts, so the first segment also begins with the user "xm".
        switchTo(segment);
        EXPECT_TRUE(tableShown());
        EXPECT_FALSE(emptyStateShows());
        EXPECT_EQ(rowTexts(table(), 0), (std::vector<std::string>{"xm", "这个人很懒，什么都没写"}));
    }
}

TEST_F(SearchResultsTest, EachRowOpensItsOwnScreen) {
    open(MockReply::envelope(fullReply()));
    // `opened` judges the screen on top of the stack after the tap; `row` is the text that is
    // tapped.
    struct Case {
        int segment;
        const char* row;
        std::function<bool(ui::ViewController*)> opened;
    };
    // The game's screen is told by its title, the others by their type.
    const Case cases[] = {
        {all, "打野思路分享", [](auto* c) { return dynamic_cast<PostDetailViewController*>(c) != nullptr; }},
        {all, "夜行者", [](auto* c) { return dynamic_cast<OtherUserProfileViewController*>(c) != nullptr; }},
        {games, "王者荣耀", [](auto* c) { return c && c->title() == "游戏详情"; }},
        {topics, "#打野教学", [](auto* c) { return dynamic_cast<TopicDetailViewController*>(c) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        switchTo(c.segment);
        ASSERT_TRUE(harness->tap(c.row));
        harness->advance(1);
        // The results screen and the one just opened; the ASSERT also guards the pop below, which
        // must take off the opened screen.
        ASSERT_EQ(harness->navigationStack().size(), 2u);
        EXPECT_TRUE(c.opened(harness->navigationStack().back()));
        // Coming back makes the results search again. The reply given to open() serves these
        // searches too, so the next case finds the same rows.
        navigation->popViewController(false);
        harness->advance(1);
    }
}

TEST_F(SearchResultsTest, TheKeywordGoesOutUnchanged) {
    // An empty keyword is still searched for, with `q` present and empty. The reply has a total
    // but no lists, and missing lists count as no hits.
    open(MockReply::envelope({{"total_count", 0}}), "");
    EXPECT_EQ(backend().requests("GET", "/search").at(0).queryValue("q"), "");
    EXPECT_TRUE(emptyStateShows());
}

} // namespace

// Back from a result's screen the keyword is searched again, quietly; the answer to an earlier
// search that comes after a later one's never brings the older results back.
TEST_F(SearchResultsTest, ShownAgainItSearchesAgainAndTheLatestAnswerWins) {
    // The two answers differ in one nickname, which tells on screen whose answer is shown.
    json older = fullReply();
    older["users"][0]["nickname"] = "旧的夜行者";
    json newer = fullReply();
    newer["users"][0]["nickname"] = "新的夜行者";
    auto late = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(fullReply()));
    // Queued after open(), so the first search keeps its own reply. The first return then gets the
    // older, held answer and the second return the newer one.
    backend().on("GET", "/search",
                 std::vector<MockReply>{MockReply::envelope(older).heldUntil(late), MockReply::envelope(newer)});
    // Each round covers the results with a plain screen and uncovers them again, which starts one
    // search.
    for (int time = 0; time < 2; ++time) {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    }
    harness->waitUntil([&] { return harness->findByText("新的夜行者") != nullptr; });
    EXPECT_TRUE(harness->findByText("新的夜行者"));
    EXPECT_FALSE(overlayShows()) << "a search when shown again is quiet";
    // Let through once the newer name is on screen, so the older answer is the last to arrive.
    late->open();
    EXPECT_TRUE(harness->waitUntilQuiet(30));
    harness->layout();
    EXPECT_TRUE(harness->findByText("新的夜行者"));
    EXPECT_FALSE(harness->findByText("旧的夜行者"));
    // The opening search and one for each of the two returns; the late answer caused no further
    // search.
    EXPECT_EQ(searches(), 3u);
}
