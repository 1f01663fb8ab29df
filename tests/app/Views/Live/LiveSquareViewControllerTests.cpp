/*
 * Drives the live square's grid and search bar against a mock back end and checks both the rows
 * shown and the request targets sent. A test registers a reply first and only then opens, scrolls,
 * searches or retries, because that action sends the request at once. The fixture keeps the screen
 * and pointers to its grid and bar for the whole test. Gated replies reproduce a late page, while
 * broken or failing ones show what the grid keeps and which page is asked for next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Live/LiveRoomDetailViewController.h"
#include "Views/Live/LiveSquareViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;

// Builds rooms with consecutive ids: firstId 21 and count 19 give 21 to 39. Tests tell pages apart
// mainly by row count, so the counts are chosen to give distinct sums.
json squareItems(int64_t firstId, int count, bool live = true) {
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", "广场" + std::to_string(id)},
                        {"streamer_name", "主播" + std::to_string(id)},
                        {"viewer_count", 980},
                        {"category_id", 77},
                        {"is_live", live}});
    return list;
}

class LiveSquareTest : public LiveDiscoveryScreenTest {
protected:
    // Returns once page 1 has been requested, not once its rows are there; a test that needs rows
    // waits for them itself. The reply is registered before the screen is shown, since showing it
    // sends the request.
    void open(MockReply firstPage) {
        backend().on("GET", "/live/square", std::move(firstPage));
        screen = std::make_shared<LiveSquareViewController>();
        show(screen);
        waitForRequests("GET", "/live/square", 1);
        grid = findIn<ui::CollectionView>(*screen->view());
        bar = findIn<ui::SearchBar>(*screen->view());
    }
    // Calls the bar's delegate method directly after setting the text, so no keyboard or tap is
    // involved. An empty text goes back to the plain list.
    void search(const std::string& text) {
        bar->searchTextField().setText(text);
        screen->searchButtonClicked(*bar);
    }
    // Grouped by path, not by time: all list requests come first, then the searches. Expected
    // values must be written in that order.
    std::vector<std::string> allTargets() {
        auto found = targets("/live/square");
        for (auto& searched : targets("/live/search")) found.push_back(searched);
        return found;
    }

    std::shared_ptr<LiveSquareViewController> screen;
    // Both pointers are borrowed from the screen's view and are good only as long as `screen`
    // lives.
    ui::CollectionView* grid = nullptr;
    ui::SearchBar* bar = nullptr;
};

TEST(LiveSquarePathTest, ListAndSearchPaths) {
    // The text is percent-encoded as UTF-8 before it goes into the query. Unescaped, "a&page=9"
    // would add a second page parameter and "#1+" would cut the query off at the fragment; a space
    // becomes %20, not a plus.
    struct Case {
        int page;
        std::string text;
        const char* path;
    } cases[] = {
        {1, "", "/live/square?page=1"},
        {3, "", "/live/square?page=3"},
        {1, "王者 荣耀", "/live/search?q=%E7%8E%8B%E8%80%85%20%E8%8D%A3%E8%80%80&page=1"},
        {2, "a&page=9", "/live/search?q=a%26page%3D9&page=2"},
        {1, "#1+", "/live/search?q=%231%2B&page=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(LiveSquare::squarePath(c.page, c.text), c.path) << c.text;
}

TEST_F(LiveSquareTest, PagesSearchesAndComesBack) {
    open(MockReply::envelope(squareItems(1, 20)));
    waitFor([&] { return grid->numberOfItems(0) == 20; }, "the first page");
    EXPECT_TRUE(harness->findByText("980 观看"));
    EXPECT_TRUE(harness->snapshot("live/square.png"));

    // A page of 20 lets paging go on, while this one of 19 ends it: 20 + 19 = 39 rows, and the
    // second scroll to the end must send nothing.
    backend().on("GET", "/live/square", MockReply::envelope(squareItems(21, 19)));
    scrollToEnd(*grid);
    waitFor([&] { return grid->numberOfItems(0) == 39; }, "page 2");
    scrollToEnd(*grid);
    settle();
    EXPECT_EQ(backend().requests("GET", "/live/square").size(), 2u) << "19 items end paging";

    backend().on("GET", "/live/search", MockReply::envelope(squareItems(90, 1)));
    search("王者 a=b");
    waitFor([&] { return grid->numberOfItems(0) == 1; }, "the search");
    backend().on("GET", "/live/square", MockReply::envelope(squareItems(1, 2)));
    search("");
    waitFor([&] { return grid->numberOfItems(0) == 2; }, "the list again");
    // The search was third in time but stands last here, because allTargets lists the square's
    // requests first.
    EXPECT_EQ(allTargets(),
              (std::vector<std::string>{"/live/square?page=1", "/live/square?page=2", "/live/square?page=1",
                                        "/live/search?q=%E7%8E%8B%E8%80%85%20a%3Db&page=1"}));
}

TEST_F(LiveSquareTest, ASearchDuringAnOutstandingPageAsksForItsFirstPageAndDropsTheOldReply) {
    open(MockReply::envelope(squareItems(1, 20)));
    waitFor([&] { return grid->numberOfItems(0) == 20; }, "the first page");
    auto oldPage = std::make_shared<testsupport::MockGate>();
    // Page 2 is held at the gate, so it is still outstanding when the search is submitted.
    backend().on("GET", "/live/square", MockReply::envelope(squareItems(100, 20)).heldUntil(oldPage));
    backend().on("GET", "/live/search", MockReply::envelope(squareItems(50, 3)));
    scrollToEnd(*grid);
    // Without this wait the search could overtake the page request, and the test would no longer
    // cover the overlap.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    search("新");
    waitForRequests("GET", "/live/search", 1);
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_EQ(grid->numberOfItems(0), 3);
    oldPage->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Had the late page been appended there would be 23 rows, and 20 had it replaced the search's.
    EXPECT_EQ(grid->numberOfItems(0), 3);
}

TEST_F(LiveSquareTest, OnlyARoomOnAirOpensItsDetail) {
    json items = squareItems(5, 1, true);
    items.push_back(squareItems(6, 1, false)[0]);
    open(MockReply::envelope(items));
    waitFor([&] { return grid->numberOfItems(0) == 2; }, "the page");
    // The room off air is tapped first, while the grid is still the top screen; opening the other
    // one pushes its detail over it.
    ASSERT_TRUE(grid->tapItem({0, 1}));
    harness->advance(0.5);
    EXPECT_EQ(harness->navigationStack().size(), 1u) << "a room off air opens nothing";
    ASSERT_TRUE(grid->tapItem({0, 0}));
    harness->advance(0.5);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    EXPECT_TRUE(dynamic_cast<LiveRoomDetailViewController*>(harness->navigationStack().back()));
}

// A first page that could not be had says why in the grid's place, never as an empty grid; its
// retry asks for page 1 again. A search submitted over the failure asks for its own first page.
TEST_F(LiveSquareTest, AnUndecodableFirstPageIsAFailurePageWithARetry) {
    json broken = squareItems(1, 20);
    // One item without a required field fails the whole page: the other 19 are not shown as a
    // shortened list.
    broken[3].erase("is_live");
    open(MockReply::envelope(broken));
    settle();
    EXPECT_EQ(grid->numberOfItems(0), 0);
    EXPECT_TRUE(harness->shows("数据解析失败: 数据格式不正确"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/square-failed", true));
    backend().on("GET", "/live/square", MockReply::envelope(squareItems(1, 2)));
    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    waitForRequests("GET", "/live/square", 2);
    ASSERT_EQ(targets("/live/square").size(), 2u);
    EXPECT_EQ(targets("/live/square")[1], "/live/square?page=1");
    waitFor([&] { return grid->numberOfItems(0) == 2; }, "the page again");
    EXPECT_FALSE(harness->shows(ErrorView::retryTitle));

    // The list's two rows are on screen at this point, so the zero below shows that a failed
    // search clears them rather than leaving them under the search text.
    backend().on("GET", "/live/search", MockReply::envelope(nullptr, 500, "搜索暂不可用"));
    search("新");
    waitForRequests("GET", "/live/search", 1);
    EXPECT_EQ(grid->numberOfItems(0), 0) << "no room of the list stands under the search";
    EXPECT_TRUE(harness->shows("搜索暂不可用"));
    backend().on("GET", "/live/search", MockReply::envelope(squareItems(50, 3)));
    search("新人");
    waitFor([&] { return grid->numberOfItems(0) == 3; }, "the second search");
    EXPECT_FALSE(harness->shows("搜索暂不可用"));
}

// Shown again with two pages on screen, the quiet read of page 1 fails: the rows scrolled past stay,
// and scrolling to the end asks for the page after the last shown, not page 1 again.
TEST_F(LiveSquareTest, AFailedQuietReadOfPageOneKeepsWherePagingStands) {
    open(MockReply::envelope(squareItems(1, 20)));
    waitFor([&] { return grid->numberOfItems(0) == 20; }, "the first page");
    backend().on("GET", "/live/square", MockReply::envelope(squareItems(21, 20)));
    scrollToEnd(*grid);
    waitFor([&] { return grid->numberOfItems(0) == 40; }, "page 2");
    // The back end's own failure, which the road does not ask for again.
    backend().on("GET", "/live/square", MockReply::envelope(nullptr, 500, "服务器错误"));
    // Covering the screen and uncovering it again makes it appear a second time, which sets off
    // the quiet read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    waitForRequests("GET", "/live/square", 4);
    ASSERT_TRUE(harness->waitUntilQuiet());
    settle();
    const std::vector<std::string> asked = targets("/live/square");
    ASSERT_EQ(asked.size(), 4u);
    // The first two requests are the original pages. The two re-reads are compared as a set
    // because their order doesn't matter here.
    EXPECT_EQ(std::set<std::string>(asked.begin() + 2, asked.end()),
              (std::set<std::string>{"/live/square?page=1", "/live/square?page=2"}))
        << "shown again, the pages shown are read again";
    EXPECT_EQ(grid->numberOfItems(0), 40) << "the rows stay";

    // The user scrolls up and back down to the end.
    backend().on("GET", "/live/square", MockReply::envelope(squareItems(41, 5)));
    // Going to the top first makes the next scroll to the end a fresh arrival there, which is what
    // asks for page 3: 40 + 5 = 45 rows.
    grid->setContentOffset({0, 0});
    harness->layout();
    scrollToEnd(*grid);
    waitFor([&] { return grid->numberOfItems(0) == 45; }, "page 3");
    EXPECT_EQ(targets("/live/square").back(), "/live/square?page=3");
}

} // namespace
