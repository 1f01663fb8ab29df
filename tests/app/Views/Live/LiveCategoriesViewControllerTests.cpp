/*
 * Exercises the live category grid, the stream list it opens and the category picker against
 * canned replies. Two builders supply the categories and streams, and the expected item positions,
 * ids and texts all follow from them. The tests go from a tile to its streams and on to a room,
 * then cover missing viewer counts and failed loads with their retries. The picker tests present
 * it over an empty host and record what it reports through its callback.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Live/LiveCategoriesViewController.h"
#include "Views/Live/LiveCategoryFilterViewController.h"
#include "Views/Live/LiveListViewController.h"
#include "Views/Live/LiveRoomViewController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// The order matters to the tests: in the grid 射击 is item 1, in the picker item 2, because "全部"
// comes first there. One entry leaves its icon fields out and the other sends null, and both must
// load.
json categories() {
    return json::array(
        {{{"id", 4}, {"name", "MOBA"}, {"live_count", 0}},
         {{"id", 9}, {"name", "射击"}, {"icon_url", nullptr}, {"icon", nullptr}, {"live_count", 23456}}});
}

// Ids run from 301 and the streamer names repeat after six, so stream 3 is id 303 by 枪神小白. Only
// the first stream has 0 viewers and a `game_name`; the others have 12000 and none.
json streams(int count, const char* category = "射击") {
    static const char* const streamers[] = {"夜行者", "星辰大海", "枪神小白", "喵喵拳", "风之旅人", "雷霆战神"};
    json list = json::array();
    for (int id = 1; id <= count; ++id) {
        json stream = {{"id", 300 + id},
                       {"title", "一个很长很长的直播标题，足足超过了两行的宽度，还要再长一些才能看出来截断"},
                       {"streamer", streamers[(id - 1) % 6]},
                       {"category", category},
                       {"viewer_count", id == 1 ? 0 : 12000}};
        if (id == 1) stream["game_name"] = "峡谷对决";
        list.push_back(stream);
    }
    return list;
}

class LiveCategoriesTest : public LiveDiscoveryScreenTest {};

TEST_F(LiveCategoriesTest, GridOpensTheStreamListWhoseStreamsOpenTheirRooms) {
    backend().on("GET", "/live/categories", MockReply::envelope(categories()));
    // Two 射击 streams and one of another category, which the 射击 tile's list leaves out.
    json onAir = streams(2);
    // Taking the last of three gives id 303, which clashes with neither 301 nor 302, and a
    // streamer whose name appears on no 射击 card.
    onAir.push_back(streams(3, "MOBA").back());
    backend().on("GET", "/live/streams", MockReply::envelope(onAir));
    auto grid = std::make_shared<LiveCategoriesViewController>();
    show(grid);
    waitForRequests("GET", "/live/categories", 1);
    EXPECT_TRUE(harness->findByText("直播分类"));
    EXPECT_TRUE(harness->findByText("0 场直播中"));
    EXPECT_TRUE(harness->findByText("23456 场直播中"));
    auto* tiles = findIn<ui::CollectionView>(*grid->view());
    // 390 - 48 leaves 342, so a tile is 171 wide.
    EXPECT_EQ(tiles->layoutAttributesForItem({0, 0})->frame.size.width, (390.0 - 48) / 2);
    EXPECT_TRUE(harness->snapshot("live/categories.png"));

    ASSERT_TRUE(tiles->tapItem({0, 1}));
    harness->advance(0.5);
    waitForRequests("GET", "/live/streams", 1);
    ASSERT_TRUE(dynamic_cast<LiveListViewController*>(harness->navigationStack().back()));
    // The request carries no category, and the reply holds all three streams, so the two rows
    // counted below come from filtering in the app.
    EXPECT_FALSE(backend().requests("GET", "/live/streams").back().queryValue("category_id"));
    auto* shown = findIn<ui::TableView>(*harness->navigationStack().back()->view());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->numberOfRows(0), 2) << "the 射击 tile lists 射击's streams alone";
    EXPECT_FALSE(harness->findByText("枪神小白")) << "the MOBA stream";
    EXPECT_TRUE(harness->findByText("0 观看"));
    EXPECT_TRUE(harness->findByText("峡谷对决"));
    EXPECT_TRUE(harness->snapshot("live/stream-list.png"));

    auto* list = findIn<ui::TableView>(*harness->navigationStack().back()->view());
    ASSERT_TRUE(list);
    // The cards start under the navigation bar: no empty strip sits above them.
    auto* bar = harness->navigationController() ? &harness->navigationController()->navigationBar() : nullptr;
    ASSERT_TRUE(bar);
    // Both frames are taken in window coordinates so that they can be compared; the list may start
    // at most 8 below the bar's lower edge.
    EXPECT_LE(ScreenHarness::frameInWindow(*list).minY(), ScreenHarness::frameInWindow(*bar).maxY() + 8);
    list->tapRow({0, 1});
    harness->advance(0.5);
    // Three deep: the grid, the stream list and the room.
    ASSERT_EQ(harness->navigationStack().size(), 3u);
    EXPECT_TRUE(dynamic_cast<LiveRoomViewController*>(harness->navigationStack().back()));
    // The list is still on the stack under the room, so its table can be asked whether the tapped
    // row stayed selected.
    EXPECT_FALSE(list->indexPathForSelectedRow());
}

// A stream whose reply leaves out its viewers, or sends null, has none: its card reads "0 观看".
TEST_F(LiveCategoriesTest, AStreamWithoutItsViewerCountHasNone) {
    json onAir = streams(2);
    onAir[0].erase("viewer_count");
    // This stream had 12000 viewers, so "0 观看" on its card can only come from the null.
    onAir[1]["viewer_count"] = nullptr;
    backend().on("GET", "/live/categories", MockReply::envelope(categories()));
    backend().on("GET", "/live/streams", MockReply::envelope(onAir));
    // The callback does nothing because no card is tapped here.
    show(std::make_shared<LiveListViewController>([](int64_t) {}));
    waitFor([&] { return harness->findAllByText("0 观看").size() == 2; }, "both cards counting none");
    EXPECT_FALSE(harness->findByText("-- 观看"));
}

// The two loads are independent: a 500 for the categories ends in a toast with the server's
// message, while the streams still fill the table. A list built with a callback hands it the
// tapped stream's id, here 300 + 1 = 301.
TEST_F(LiveCategoriesTest, StreamListToastsAFailedCategoryLoadAndShowsItsStreams) {
    backend().on("GET", "/live/categories", MockReply::envelope(nullptr, 500, "分类坏了"));
    backend().on("GET", "/live/streams", MockReply::envelope(streams(1)));
    std::vector<int64_t> tapped;
    auto list = std::make_shared<LiveListViewController>([&](int64_t id) { tapped.push_back(id); });
    show(list);
    waitForRequests("GET", "/live/streams", 1);
    EXPECT_TRUE(toastShows("分类坏了"));
    EXPECT_TRUE(harness->findByText("夜行者"));
    auto* table = findIn<ui::TableView>(*list->view());
    table->tapRow({0, 0});
    EXPECT_EQ(tapped, (std::vector<int64_t>{301}));
}

// Categories that could not be had say why in the grid's place, never as an empty grid, and the
// retry asks for them again.
TEST_F(LiveCategoriesTest, AnUnreadableCategoryListIsAFailurePageWithARetry) {
    // The replies are used in turn, one for each request. The first lacks `live_count`, which a
    // category cannot do without, unlike a stream's `viewer_count`; the second is complete and
    // answers the retry.
    backend().on("GET", "/live/categories",
                 std::vector{MockReply::envelope(json::array({{{"id", 1}, {"name", "MOBA"}}})),
                             MockReply::envelope(categories())});
    auto grid = std::make_shared<LiveCategoriesViewController>();
    show(grid);
    waitForRequests("GET", "/live/categories", 1);
    EXPECT_EQ(findIn<ui::CollectionView>(*grid->view())->numberOfItems(0), 0);
    EXPECT_TRUE(harness->shows("数据解析失败: 数据格式不正确"));
    // The failure is told once, on the page, and not repeated as a toast.
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/categories-failed", true));
    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    waitForRequests("GET", "/live/categories", 2);
    EXPECT_EQ(findIn<ui::CollectionView>(*grid->view())->numberOfItems(0), 2);
    EXPECT_TRUE(harness->shows("23456 场直播中"));
    EXPECT_FALSE(harness->shows(ErrorView::retryTitle));
}

// Categories the picker could not have are said not to have come, below "全部", which can still be
// chosen; the retry brings them.
TEST_F(LiveCategoriesTest, APickerWithoutItsCategoriesSaysWhyAndStillOffersAll) {
    backend().on("GET", "/live/categories",
                 std::vector{MockReply::envelope(nullptr, 500, "分类坏了"), MockReply::envelope(categories())});
    // The picker is shown modally, so it needs a controller to present it; an empty one adds no
    // texts or requests of its own.
    auto host = std::make_shared<ui::ViewController>();
    show(host);
    auto picker = std::make_shared<LiveCategoryFilterViewController>();
    std::vector<std::optional<int64_t>> reports;
    picker->onCategorySelected = [&](std::optional<int64_t> id) { reports.push_back(id); };
    host->present(std::make_shared<ui::NavigationController>(picker), false);
    harness->advance(0.5);
    waitForRequests("GET", "/live/categories", 1);
    auto* tiles = findIn<ui::CollectionView>(*picker->view());
    // Only "全部" is there, as it does not depend on the reply. After the retry the two categories
    // join it, making 3.
    EXPECT_EQ(tiles->numberOfItems(0), 1);
    EXPECT_TRUE(harness->shows("全部"));
    EXPECT_TRUE(harness->shows("分类坏了"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/category-picker-failed", true));

    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    waitForRequests("GET", "/live/categories", 2);
    EXPECT_EQ(tiles->numberOfItems(0), 3);
    EXPECT_TRUE(harness->shows("23456 场直播"));
    EXPECT_FALSE(harness->shows("分类坏了"));
    ASSERT_TRUE(tiles->tapItem({0, 0}));
    harness->advance(0.6);
    // Choosing "全部" is reported as one call with no id, which differs from an empty vector, where
    // the callback would not have run.
    EXPECT_EQ(reports, (std::vector<std::optional<int64_t>>{std::nullopt}));
}

// Each round presents a new picker, taps one item and expects a single report, after which the
// picker has closed itself.
TEST_F(LiveCategoriesTest, PickerMarksAllReportsTheTappedIdAndCloses) {
    struct Case {
        int item;
        std::optional<int64_t> reported;
    } cases[] = {{0, std::nullopt}, {2, 9}};
    backend().on("GET", "/live/categories", MockReply::envelope(categories()));
    for (const Case& c : cases) {
        auto host = std::make_shared<ui::ViewController>();
        show(host);
        auto picker = std::make_shared<LiveCategoryFilterViewController>();
        std::vector<std::optional<int64_t>> reports;
        picker->onCategorySelected = [&](std::optional<int64_t> id) { reports.push_back(id); };
        host->present(std::make_shared<ui::NavigationController>(picker), false);
        harness->advance(0.5);
        settle();
        // Waiting for the items works in both rounds, whereas a request count would keep growing
        // from one round to the next.
        harness->waitUntil([&] { return findIn<ui::CollectionView>(*picker->view())->numberOfItems(0) == 3; });
        harness->layout();
        EXPECT_TRUE(harness->findByText("全部"));
        EXPECT_TRUE(harness->findByText("0 场直播"));
        EXPECT_TRUE(harness->findByText("23456 场直播"));
        auto* allLabel = dynamic_cast<ui::Label*>(harness->findByText("全部"));
        ASSERT_TRUE(allLabel);
        // Blue text is the mark of the current choice, checked before anything is tapped.
        EXPECT_EQ(allLabel->textColor(), ui::Color::systemBlue()) << "the picker opens with all categories marked";
        // Both rounds look the same up to this point, so one picture is enough.
        if (c.item == 0) {
            EXPECT_TRUE(harness->snapshot("live/category-picker.png"));
        }
        ASSERT_TRUE(findIn<ui::CollectionView>(*picker->view())->tapItem({0, c.item}));
        // The time has to pass before the last check, which expects nothing to be presented any
        // more.
        harness->advance(0.6);
        EXPECT_EQ(reports, (std::vector<std::optional<int64_t>>{c.reported}));
        EXPECT_TRUE(harness->presentedControllers().empty());
    }
}

} // namespace
