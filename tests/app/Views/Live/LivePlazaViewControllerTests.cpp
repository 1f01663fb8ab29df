/*
 * Exercises the live plaza, a grid of rooms that loads page by page and can be narrowed by a
 * keyword and a category. A test gives open() the first page and then swaps in later replies
 * before the scroll, search or choice that asks for them. The recorded request targets are the
 * main evidence, since they show page, category and keyword together. Held replies check that a
 * page is not asked for twice and that an outdated one does not reach the grid.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Live/LiveCategoryFilterViewController.h"
#include "Views/Live/LivePlazaViewController.h"
#include "Views/Live/LiveRoomViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

constexpr const char* plazaPath = "/live/plaza";

// Titles and streamers repeat every four ids, and the id in the title keeps rooms apart: id 5 gets
// the first title again with " #5". Room 1 has no viewers, which gives the zero case something to
// show. A count of 0 makes an empty page.
json plazaRooms(int64_t firstId, int count) {
    static const char* const titles[] = {"巅峰排位冲国服", "海岛四排，来就带飞", "原神深渊满星教学", "总决赛复盘"};
    static const char* const streamers[] = {"星辰大海", "枪神小白", "风之旅人", "雷霆战神"};
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", titles[(id - 1) % 4] + std::string(" #") + std::to_string(id)},
                        {"streamer_name", streamers[(id - 1) % 4]},
                        {"viewer_count", id == 1 ? 0 : 123456},
                        {"category_name", "MOBA"}});
    return list;
}

class LivePlazaTest : public LiveDiscoveryScreenTest {
protected:
    // The reply is registered before the screen shows because showing it sends the first request.
    // The wait ends with that request, not with the rooms, so tests wait for the item count
    // themselves.
    void open(MockReply firstPage) {
        backend().on("GET", plazaPath, std::move(firstPage));
        screen = std::make_shared<LivePlazaViewController>();
        show(screen);
        waitForRequests("GET", plazaPath, 1);
        grid = findIn<ui::CollectionView>(*screen->view());
        bar = findIn<ui::SearchBar>(*screen->view());
    }
    // Calls the screen's search handler directly after setting the text, standing in for the
    // search key.
    void search(const std::string& text) {
        bar->searchTextField().setText(text);
        screen->searchButtonClicked(*bar);
    }

    std::shared_ptr<LivePlazaViewController> screen;
    ui::CollectionView* grid = nullptr;
    ui::SearchBar* bar = nullptr;
};

TEST(LivePlazaPathTest, FiltersTravelAsQueryValues) {
    // An absent category and an empty keyword leave their parameters out. Spaces become %20, and
    // &, =, + and # are escaped because unescaped they would end or alter the keyword: "a&b=c"
    // would read as keyword "a" and a second parameter b.
    struct Case {
        int page;
        std::optional<int64_t> category;
        std::string keyword;
        const char* path;
    } cases[] = {
        {1, std::nullopt, "", "/live/plaza?page=1"},
        {1, 5, "", "/live/plaza?page=1&category_id=5"},
        {2, 5, "王者 荣耀", "/live/plaza?page=2&category_id=5&keyword=%E7%8E%8B%E8%80%85%20%E8%8D%A3%E8%80%80"},
        {1, std::nullopt, "a b", "/live/plaza?page=1&keyword=a%20b"},
        {1, std::nullopt, "a&b=c", "/live/plaza?page=1&keyword=a%26b%3Dc"},
        {1, std::nullopt, "c++#1", "/live/plaza?page=1&keyword=c%2B%2B%231"},
    };
    for (const Case& c : cases) EXPECT_EQ(LivePlaza::plazaPath(c.page, c.category, c.keyword), c.path) << c.keyword;
}

TEST_F(LivePlazaTest, PagesUntilAShortPageAndShowsTheRooms) {
    open(MockReply::envelope(plazaRooms(1, 20)));
    waitFor([&] { return grid->numberOfItems(0) == 20; }, "the first page");
    EXPECT_EQ(targets(plazaPath), (std::vector<std::string>{"/live/plaza?page=1"}));
    EXPECT_TRUE(harness->findByText("0 观看"));
    EXPECT_TRUE(harness->findByText("巅峰排位冲国服 #1"));
    EXPECT_TRUE(harness->snapshot("live/plaza.png"));

    // Page 2 is empty and held. The second scroll to the end comes while it is still out and must
    // not send another request.
    auto shortPage = std::make_shared<testsupport::MockGate>();
    backend().on("GET", plazaPath, MockReply::envelope(plazaRooms(21, 0)).heldUntil(shortPage));
    scrollToEnd(*grid);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    scrollToEnd(*grid);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("GET", plazaPath).size(), 2u);
    EXPECT_EQ(targets(plazaPath).back(), "/live/plaza?page=2");
    shortPage->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Page 2 came back with fewer rooms than a full page of 20, so reaching the end again must not
    // ask for page 3.
    scrollToEnd(*grid);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("GET", plazaPath).size(), 2u) << "one page in flight, none after a short one";
    EXPECT_EQ(grid->numberOfItems(0), 20);
}

// A later page that failed keeps the rooms without a word; scrolled away from the end and back, the
// same page is asked for again.
TEST_F(LivePlazaTest, AFailedPageIsAskedForAgainWhenScrolledBackToTheEnd) {
    open(MockReply::envelope(plazaRooms(1, 20)));
    waitFor([&] { return grid->numberOfItems(0) == 20; }, "the first page");
    // The two replies are served in turn: the failure to the first attempt at page 2, the three
    // rooms to the second, which makes 20 + 3 = 23.
    backend().on("GET", plazaPath,
                 std::vector{MockReply::envelope(nullptr, 500, "坏了"), MockReply::envelope(plazaRooms(21, 3))});
    scrollToEnd(*grid);
    waitForRequests("GET", plazaPath, 2);
    EXPECT_TRUE(harness->toastTexts().empty()) << "failures are silent";
    EXPECT_EQ(grid->numberOfItems(0), 20);
    // The load is set off by arriving at the end, so the grid has to leave the end before it can
    // arrive there again.
    harness->scrollTo(*grid, {0, 0});
    scrollToEnd(*grid);
    waitForRequests("GET", plazaPath, 3);
    ASSERT_EQ(targets(plazaPath).size(), 3u);
    EXPECT_EQ(targets(plazaPath)[1], "/live/plaza?page=2");
    EXPECT_EQ(targets(plazaPath)[2], "/live/plaza?page=2");
    waitFor([&] { return grid->numberOfItems(0) == 23; }, "the retried page");
}

TEST_F(LivePlazaTest, SearchAndCategoryResetToPageOneEvenWithAPageOut) {
    open(MockReply::envelope(plazaRooms(1, 20)));
    waitFor([&] { return grid->numberOfItems(0) == 20; }, "the first page");
    // Page 2 is still out when the search comes: its rooms must not land in the new list.
    auto secondPage = std::make_shared<testsupport::MockGate>();
    // The held page goes to the scroll and the two-room page to the search. Ids from 100 and 50
    // and the sizes 20 and 2 make it plain which one landed.
    backend().on("GET", plazaPath,
                 std::vector{MockReply::envelope(plazaRooms(100, 20)).heldUntil(secondPage),
                             MockReply::envelope(plazaRooms(50, 2))});
    scrollToEnd(*grid);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    search("王者 a&b");
    waitForRequests("GET", plazaPath, 3);
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_EQ(grid->numberOfItems(0), 2);
    secondPage->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    // First page, page 2 and the search make three; releasing the old page must not cause a
    // further request.
    ASSERT_EQ(targets(plazaPath).size(), 3u);
    EXPECT_EQ(targets(plazaPath)[2], "/live/plaza?page=1&keyword=%E7%8E%8B%E8%80%85%20a%26b");
    EXPECT_EQ(grid->numberOfItems(0), 2) << "the superseded page is dropped";

    // The picker's choice keeps the keyword; "全部" drops the category again.
    backend().on("GET", "/live/categories",
                 MockReply::envelope(json::array({{{"id", 5}, {"name", "射击"}, {"live_count", 2}}})));
    backend().on("GET", plazaPath, MockReply::envelope(plazaRooms(60, 1)));
    ASSERT_TRUE(harness->tap(harness->find<ui::Button>(
        [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "line.3.horizontal.decrease.circle"; })));
    harness->advance(0.5);
    waitForRequests("GET", "/live/categories", 1);
    ASSERT_TRUE(harness->tap("射击"));
    harness->advance(0.5);
    waitForRequests("GET", plazaPath, 4);
    ASSERT_EQ(targets(plazaPath).size(), 4u);
    EXPECT_EQ(targets(plazaPath)[3], "/live/plaza?page=1&category_id=5&keyword=%E7%8E%8B%E8%80%85%20a%26b");
    EXPECT_TRUE(harness->presentedControllers().empty()) << "the picker closed";

    // An empty search drops the keyword and keeps category 5, as the two filters are independent
    // of each other.
    search("");
    waitForRequests("GET", plazaPath, 5);
    ASSERT_EQ(targets(plazaPath).size(), 5u);
    EXPECT_EQ(targets(plazaPath)[4], "/live/plaza?page=1&category_id=5");

    // Opened again, the picker marks the category the plaza filters by, not "全部".
    ASSERT_TRUE(harness->tap(harness->find<ui::Button>(
        [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "line.3.horizontal.decrease.circle"; })));
    harness->advance(0.5);
    waitForRequests("GET", "/live/categories", 2);
    // The cast to a label is needed to read the text colour, which is how the picker marks the
    // category in use.
    auto* shooter = dynamic_cast<ui::Label*>(harness->findByText("射击"));
    auto* all = dynamic_cast<ui::Label*>(harness->findByText("全部"));
    ASSERT_TRUE(shooter && all);
    EXPECT_EQ(shooter->textColor(), ui::Color::systemBlue());
    EXPECT_NE(all->textColor(), ui::Color::systemBlue());
}

TEST_F(LivePlazaTest, ARoomOpensItsStreamRoom) {
    open(MockReply::envelope(plazaRooms(7, 3)));
    waitFor([&] { return grid->numberOfItems(0) == 3; }, "the first page");
    // Item 1 is the second of three rooms. Its screen is pushed, so the stack grows to two, and it
    // is not presented over the plaza.
    ASSERT_TRUE(grid->tapItem({0, 1}));
    harness->advance(0.5);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    EXPECT_TRUE(dynamic_cast<LiveRoomViewController*>(harness->navigationStack().back()));
    EXPECT_EQ(ScreenHarness::frameInWindow(*grid).width(), 390);
    // Two tiles of 171 take 342 of the 390 points and leave 48 for margins and gap; a third would
    // not fit.
    const auto size = grid->layoutAttributesForItem({0, 0})->frame.size;
    EXPECT_EQ(size.width, 171);
    EXPECT_EQ(size.height, 220);
}

} // namespace
