/*
 * Runs the live home screen against a mock backend and checks its category chips, its grid of
 * followed anchors and rooms, and the ways out of it. A test first registers replies with
 * answer(), then calls open(), which pushes the screen and waits for the three loads it starts.
 * Section 0 of the grid holds the followed anchors on air and section 1 the rooms of the chosen
 * category. Where timing matters, a MockGate holds a reply back so that the state between request
 * and reply can be checked. The last test needs no screen and configures a room cell directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Constants/AppColors.h"
#include "Models/LiveModels.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Live/HomeLiveFollowingCell.h"
#include "Views/Live/HomeLiveRoomCell.h"
#include "Views/Live/HomeLiveSectionHeaderView.h"
#include "Views/Live/LiveHomeViewController.h"
#include "Views/Live/LiveRoomEnhancedViewController.h"
#include "Views/Live/LiveStartViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "LiveScreenTest.h"
#include "support/LiveSamples.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;
namespace live = testsupport::live;

class LiveHomeTest : public livetest::LiveScreenTest {
protected:
    // Must come before open(), since the screen asks for all three paths as soon as it is shown. A
    // test can replace one reply later by calling backend().on() again for that path.
    void answer(MockReply categories, MockReply rooms, MockReply following) {
        backend().on("GET", "/live/categories", std::move(categories));
        backend().on("GET", "/live/rooms", std::move(rooms));
        backend().on("GET", "/live/following", std::move(following));
    }
    // Pushes the live home over a root screen, as the Home tab does, and waits for its three loads.
    void open() {
        root = std::make_shared<ui::ViewController>();
        show(root);
        screen = std::make_shared<LiveHomeViewController>();
        screen->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(screen, false);
        harness->advance(0.1);
        waitForRequests("GET", "/live/following", 1);
        waitForRequests("GET", "/live/rooms", 1);
        waitForRequests("GET", "/live/categories", 1);
        // The grid may be hidden behind the empty state, so it is looked for among all subviews.
        for (const auto& subview : screen->view()->subviews())
            if (auto* found = dynamic_cast<ui::CollectionView*>(subview.get())) gridView = found;
        ASSERT_TRUE(gridView);
    }
    ui::CollectionView& grid() const { return *gridView; }
    // Takes the first stack view found on the screen as the chip row and casts its views to
    // buttons unchecked, so that row must hold nothing but buttons and must stay the first stack
    // view found.
    std::vector<ui::Button*> chips() const {
        std::vector<ui::Button*> found;
        for (const auto& view : harness->find<ui::StackView>()->arrangedSubviews())
            found.push_back(static_cast<ui::Button*>(view.get()));
        return found;
    }
    std::vector<std::string> chipTitles() const {
        std::vector<std::string> titles;
        for (ui::Button* chip : chips()) titles.push_back(chip->currentTitle().value_or(""));
        return titles;
    }
    // A chosen chip is known by its border. The titles of all bordered chips are joined, so if two
    // chips were marked at once the result would be a string such as "推荐分类3" and match no expected
    // title.
    std::string selectedChip() const {
        std::string selected;
        for (ui::Button* chip : chips())
            if (chip->layer().borderWidth() > 0) selected += chip->currentTitle().value_or("");
        return selected;
    }
    // Both parts are needed: the view can be in the tree while hidden, and that must not count as
    // showing.
    bool emptyStateShows() const {
        auto* empty = harness->find<EmptyStateView>();
        return empty && ScreenHarness::isVisible(*empty);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<LiveHomeViewController> screen;
    ui::CollectionView* gridView = nullptr;
};

TEST_F(LiveHomeTest, FirstLoadShowsChipsAndTwoSections) {
    // The sample rooms are numbered from the first argument, and the second says how many there
    // are: (1, 4) starts at 直播1, while (50, 0) is an empty followed list. Starting followed
    // anchors at 50 keeps their names apart from those of the rooms.
    answer(MockReply::envelope(live::categories({3, 4})), live::roomsReply(1, 4), live::roomsReply(50, 0));
    open();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(chipTitles(), (std::vector<std::string>{"推荐", "分类3", "分类4"}));
    EXPECT_EQ(selectedChip(), "推荐");
    EXPECT_EQ(grid().numberOfSections(), 2);
    // The followed section stays in the grid with no items, so the rooms are in section 1 whether
    // or not anyone followed is on air.
    EXPECT_EQ(grid().numberOfItems(0), 0);
    EXPECT_EQ(grid().numberOfItems(1), 4);
    // "推荐" is no category of the server's, so its request leaves category_id out altogether.
    EXPECT_FALSE(backend().requests("GET", "/live/rooms").at(0).queryValue("category_id"));
    EXPECT_TRUE(harness->findByText("热门直播"));
    EXPECT_FALSE(harness->findByText("关注的开播")) << "the header of an empty followed section has no height";
    EXPECT_TRUE(harness->findByText("直播1"));
    EXPECT_TRUE(harness->findByText(" 👁 10 "));
    EXPECT_FALSE(emptyStateShows());
    EXPECT_TRUE(harness->snapshot("live/home.png"));
}

TEST_F(LiveHomeTest, FollowedAnchorsOnAirHeadTheGrid) {
    answer(MockReply::envelope(live::categories({3})), live::roomsReply(1, 2), live::roomsReply(50, 2));
    open();
    EXPECT_EQ(grid().numberOfItems(0), 2);
    EXPECT_TRUE(harness->findByText("关注的开播"));
    EXPECT_TRUE(harness->findByText("主播50"));
    EXPECT_TRUE(harness->snapshot("live/home-following.png"));
}

TEST_F(LiveHomeTest, ChipTapsReloadThePageOneOfTheirCategory) {
    // A category id past 32 bits is asked for whole (not cut to 1), and -1 is a category like any other.
    answer(MockReply::envelope(live::categories({3, 4294967297, -1})), live::roomsReply(1, 4), live::roomsReply(50, 0));
    open();
    // The first chip is tapped twice in a row because a tap on the chosen chip must load again
    // too. A null categorySent means the parameter must be absent, not empty.
    struct Step {
        const char* chip;
        const char* categorySent;
        const char* selected;
    } steps[] = {{"分类3", "3", "分类3"},
                 {"分类3", "3", "分类3"},
                 {"推荐", nullptr, "推荐"},
                 {"分类4294967297", "4294967297", "分类4294967297"},
                 {"分类-1", "-1", "分类-1"}};
    // Starts at 1 for the load made by open(); the increment before each wait then expects one
    // further request per tap.
    std::size_t requests = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chip);
        ASSERT_TRUE(harness->tap(step.chip));
        EXPECT_EQ(selectedChip(), step.selected) << "the choice shows before the reply";
        waitForRequests("GET", "/live/rooms", ++requests);
        const auto request = backend().requests("GET", "/live/rooms").back();
        EXPECT_EQ(request.queryValue("page"), "1");
        EXPECT_EQ(request.queryValue("category_id"),
                  step.categorySent ? std::optional<std::string>(step.categorySent) : std::nullopt);
    }
    // Still the single request from opening: a chip tap reloads rooms and leaves the chips and the
    // followed anchors alone.
    EXPECT_EQ(backend().requests("GET", "/live/categories").size(), 1u);
    EXPECT_EQ(backend().requests("GET", "/live/following").size(), 1u);
}

// A pull reads the page again, the chips among it; the chosen chip's rooms stay until page 1
// replaces them.
TEST_F(LiveHomeTest, PullToRefreshReadsThePageAgainKeepingTheRoomsUntilTheyCome) {
    answer(MockReply::envelope(live::categories({3})), live::roomsReply(1, 4), live::roomsReply(50, 0));
    open();
    ASSERT_TRUE(harness->tap("分类3"));
    waitForRequests("GET", "/live/rooms", 2);
    // While the gate is shut the refresh has asked but got no answer, which is the moment when the
    // four old rooms must still be in the grid. The new reply has two rooms, so the counts 4 and 2
    // tell old from new.
    auto rooms = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/live/rooms", live::roomsReply(7, 2).heldUntil(rooms));
    harness->pullToRefresh(grid());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(grid().numberOfItems(1), 4) << "the rooms stay while the pull reads them again";
    rooms->open();
    waitForRequests("GET", "/live/following", 2);
    waitForRequests("GET", "/live/rooms", 3);
    // The pull reads the chosen category again and does not fall back to "推荐", even though the
    // chips themselves are reloaded.
    EXPECT_EQ(backend().requests("GET", "/live/rooms").back().queryValue("category_id"), "3");
    EXPECT_EQ(backend().requests("GET", "/live/categories").size(), 2u);
    EXPECT_EQ(selectedChip(), "分类3");
    EXPECT_FALSE(harness->find<ui::RefreshControl>()->isRefreshing());
    EXPECT_EQ(grid().numberOfItems(1), 2);
    EXPECT_TRUE(harness->findByText("直播7"));
}

TEST_F(LiveHomeTest, NothingOnAirShowsTheEmptyState) {
    answer(MockReply::envelope(live::categories({3})), live::roomsReply(1, 0), live::roomsReply(50, 0));
    open();
    EXPECT_TRUE(emptyStateShows());
    EXPECT_TRUE(harness->findByText("暂无直播"));
    EXPECT_TRUE(harness->findByText("刷新试试或开播吧"));
    // The empty state takes the grid's place, so exactly one of the two may be visible.
    EXPECT_FALSE(ScreenHarness::isVisible(grid()));
    EXPECT_TRUE(harness->findByText("推荐")) << "the chips stay";
    EXPECT_TRUE(harness->snapshot("live/home-empty.png"));
}

TEST_F(LiveHomeTest, FailedLoadsSayItInTheGridsPlaceWithARetry) {
    // All three loads fail here, unlike below, where the rooms succeed and the categories still
    // fail. With nothing loaded there are no chips at all, not even "推荐".
    answer(live::failure("分类失败"), live::failure("房间失败"), live::failure("关注失败"));
    open();
    settle();
    EXPECT_TRUE(chips().empty());
    EXPECT_EQ(grid().numberOfItems(1), 0);
    EXPECT_FALSE(emptyStateShows()) << "a failure is not an empty list";
    EXPECT_TRUE(harness->findByText("直播加载失败，请重试")) << "the grid's place says it failed";
    EXPECT_TRUE(harness->toastTexts().empty()) << "the grid's place says it, once: no toast over it";

    // Categories failing alone still leave "推荐".
    backend().on("GET", "/live/rooms", live::roomsReply(1, 3));
    // Clears any toast and lets a second pass, so that nothing left over from the failed load is
    // in the way of the retry tap.
    Toast::hide();
    harness->advance(1);
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", "/live/rooms", 2);
    settle();
    EXPECT_FALSE(harness->findByText("直播加载失败，请重试"));
    EXPECT_EQ(chipTitles(), (std::vector<std::string>{"推荐"}));
    EXPECT_EQ(selectedChip(), "推荐");
    EXPECT_EQ(grid().numberOfItems(1), 3);
}

TEST_F(LiveHomeTest, TapsOpenRoomsGoingLiveAndTheWayBack) {
    answer(MockReply::envelope(live::categories({3})), live::roomsReply(1, 4), live::roomsReply(50, 1));
    open();
    // Item {1, 2} is the third room and {0, 0} the first followed anchor: both sections must open
    // the same kind of room screen.
    struct Case {
        ui::IndexPath item;
    } cases[] = {{{1, 2}}, {{0, 0}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(grid().tapItem(c.item));
        harness->advance(0.5);
        ASSERT_EQ(harness->presentedControllers().size(), 1u);
        auto* presented = harness->presentedControllers().back();
        ASSERT_TRUE(dynamic_cast<LiveRoomEnhancedViewController*>(presented));
        EXPECT_EQ(presented->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
        // The room has to be gone before the next pass, which expects exactly one presented
        // controller.
        presented->dismiss(false);
        harness->advance(0.5);
    }

    ASSERT_TRUE(harness->tap(harness->find<ui::Button>(
        [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "video.badge.plus"; })));
    harness->advance(0.5);
    ASSERT_EQ(harness->presentedControllers().size(), 1u);
    // Going live is presented inside a navigation controller of its own, so the start screen is
    // looked for as the first controller of that stack.
    auto* presented = dynamic_cast<ui::NavigationController*>(harness->presentedControllers().back());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(dynamic_cast<LiveStartViewController*>(presented->viewControllers().front().get()));
    EXPECT_EQ(presented->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
    presented->dismiss(false);
    harness->advance(0.5);
    // Each time the home shows again, what a room or going live may have changed is read again.
    waitForRequests("GET", "/live/rooms", 4);
    EXPECT_EQ(backend().requests("GET", "/live/following").size(), 4u);

    ASSERT_TRUE(harness->tap(harness->findById("liveHomeBack")));
    harness->advance(0.5);
    EXPECT_EQ(harness->navigationStack().size(), 1u);
}

TEST_F(LiveHomeTest, ARefreshEmptyingTheRoomsUnderAScrolledGridReadsNothingPastThem) {
    answer(MockReply::envelope(live::categories({3})), live::roomsReply(1, 20), live::roomsReply(50, 0));
    open();
    // Puts the last of twenty rooms in view, so that the grid is showing indexes the two-room
    // reply will not have.
    grid().scrollToItem({1, 19}, ui::CollectionView::ScrollPosition::Bottom, false);
    harness->layout();
    auto rooms = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/live/rooms", live::roomsReply(1, 2).heldUntil(rooms));
    ASSERT_TRUE(harness->tap("分类3"));
    // The rooms are gone from the view model while the grid still counts twenty.
    harness->layout();
    // Scrolling makes the grid ask for cells around item 10 although the screen has no rooms left
    // to fill them with. The cell code must cope with an index past the end of its data instead of
    // reading there.
    grid().scrollToItem({1, 10}, ui::CollectionView::ScrollPosition::Top, false);
    harness->layout();
    grid().tapItem({1, 19});
    harness->advance(0.3);
    EXPECT_TRUE(harness->presentedControllers().empty()) << "a tap on a room that is gone opens nothing";
    rooms->open();
    waitForRequests("GET", "/live/rooms", 2);
    // The request being recorded does not mean the grid has reloaded, so this waits for the new
    // count before it is checked.
    harness->waitUntil([&] { return grid().numberOfItems(1) == 2; });
    EXPECT_EQ(grid().numberOfItems(1), 2);
}

TEST(LiveHomeCellsTest, RoomCardTextsAndReuse) {
    struct Case {
        int64_t viewers;
        const char* viewerText;
    } cases[] = {{0, " 👁 0 "}, {123456, " 👁 123456 "}};
    // One cell is configured again and again, as the grid does when it reuses cells, so text left
    // from an earlier room would show up in the comparison.
    LiveHome::HomeLiveRoomCell cell;
    for (const Case& c : cases) {
        LiveRoomItem room;
        room.title = "标题";
        room.username = "主播";
        room.viewerCount = c.viewers;
        // The badge is expected to read 直播中 even with status 0, so its text does not depend on the
        // status.
        room.status = 0;
        cell.configure(&room);
        std::vector<std::string> texts;
        // Walks the view tree from the top down, a view before its subviews, so the expected texts
        // stand in the order of the cell's subviews. It is a std::function because a lambda held
        // in auto could not call itself by name.
        std::function<void(const ui::View&)> collect = [&](const ui::View& v) {
            if (auto text = ScreenHarness::text(v)) texts.push_back(*text);
            for (const auto& sub : v.subviews()) collect(*sub);
        };
        collect(cell);
        EXPECT_EQ(texts, (std::vector<std::string>{"直播中", c.viewerText, "标题", "主播"}));
    }
    // A null room is allowed: it must wipe the title and name of the previous room and put the
    // viewers back to 0, while the badge stays. Empty texts are skipped below, so two entries
    // remain.
    cell.configure(nullptr);
    std::vector<std::string> texts;
    std::function<void(const ui::View&)> collect = [&](const ui::View& v) {
        if (auto text = ScreenHarness::text(v); text && !text->empty()) texts.push_back(*text);
        for (const auto& sub : v.subviews()) collect(*sub);
    };
    collect(cell);
    EXPECT_EQ(texts, (std::vector<std::string>{"直播中", " 👁 0 "}));
}

} // namespace
