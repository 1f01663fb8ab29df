/*
 * Exercises the collections screen from its first load to the screens its entries open. A test
 * normally calls open(), which leaves the overlay up, then finishLoad(), and only then taps
 * segments or items, because the overlay takes taps. Entries come from the device after a delay,
 * so time is advanced rather than requests awaited; the one request expected is that of the post's
 * page. The grid is looked up once per open() and its pointer kept.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Views/Collections/CollectionItem.h"
#include "Views/Collections/CollectionsViewController.h"
#include "Views/Collections/GameCollectionCell.h"
#include "Views/Collections/PostCollectionCell.h"
#include "Views/Collections/UserCollectionCell.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/User/UserProfileViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/system/SystemVersion.h"
#include "support/PostScreenTest.h"

namespace {

using Collections::CollectionType;
using posttest::PostScreenTest;
using testsupport::ScreenHarness;

// Holds the screen strongly and the grid by a plain pointer. Each call of open() replaces both, so
// a test may open the screen several times in a loop.
class CollectionsTest : public PostScreenTest {
protected:
    void TearDown() override {
        // The override is static state that outlives a test. Clearing it here keeps an older
        // system version from reaching later tests, even when an assertion ended the test early.
        ui::SystemVersion::setCurrentOverride(std::nullopt);
        PostScreenTest::TearDown();
    }

    void open() {
        screen = std::make_shared<CollectionsViewController>();
        show(screen);
        gridView = harness->find<ui::CollectionView>();
        ASSERT_TRUE(gridView);
    }
    void finishLoad() {
        harness->advance(CollectionsViewController::loadDelay);
        harness->layout();
    }
    // The grid, also while it is hidden.
    ui::CollectionView* grid() const { return gridView; }
    // Dereferences the result without a check, so the screen must be showing when this is called.
    ui::SegmentedControl& segments() const { return *harness->find<ui::SegmentedControl>(); }
    // Taps the middle of the segment as a user would. segmentRect is relative to the control, so
    // the control's origin in the window is added to get the point to tap.
    void selectSegment(int index) {
        ui::SegmentedControl& control = segments();
        const core::Rect frame = ScreenHarness::frameInWindow(control);
        const core::Rect segment = control.segmentRect(index);
        ASSERT_TRUE(harness->tapAt({frame.origin.x + segment.midX(), frame.origin.y + segment.midY()}));
        harness->layout();
    }
    // The first line of each item in grid order.
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        ui::CollectionView* collection = grid();
        for (int item = 0; collection && item < collection->numberOfItems(0); ++item) {
            auto cell = collection->cellForItemAt({0, item});
            // An item without a cell at the moment is skipped, so the result can be shorter than
            // the number of items.
            if (!cell) continue;
            std::vector<std::string> texts;
            for (ui::View* view : harness->findAll([&](const ui::View& v) { return v.isDescendant(cell.get()); }))
                if (auto text = ScreenHarness::text(*view)) texts.push_back(*text);
            // A cell without text still adds an empty string, which keeps the size of the result
            // equal to the number of cells found.
            titles.push_back(texts.empty() ? std::string() : texts.front());
        }
        return titles;
    }
    bool emptyStateShows() const {
        auto* empty = harness->find<EmptyStateView>();
        return empty && ScreenHarness::isVisible(*empty);
    }

    std::shared_ptr<CollectionsViewController> screen;
    ui::CollectionView* gridView = nullptr;
};

// Values on either side of the range, -1 and 3, give no type instead of falling back to a known
// one.
TEST(CollectionTypeTest, KindsComeFromTheirRawValuesOnly) {
    struct Case {
        int raw;
        std::optional<CollectionType> type;
    } cases[] = {{0, CollectionType::post},
                 {1, CollectionType::user},
                 {2, CollectionType::game},
                 {-1, std::nullopt},
                 {3, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(Collections::collectionTypeFromRawValue(c.raw), c.type) << c.raw;
}

TEST_F(CollectionsTest, OverlayCoversTheFirstSecondThenTwoEntriesPerSegment) {
    open();
    EXPECT_EQ(screen->title(), "我的收藏");
    ASSERT_TRUE(harness->find<LoadingView>());
    EXPECT_FALSE(emptyStateShows());
    EXPECT_EQ(grid()->numberOfItems(0), 0);
    // Opening has already used 0.1 s, so this step reaches 0.95 s and the 0.05 s below completes
    // the second.
    harness->advance(0.85); // 0.95 s after the load began
    EXPECT_TRUE(harness->find<LoadingView>()) << "the overlay stays for the whole second";

    harness->advance(0.05);
    harness->layout();
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_TRUE(backend().requests().empty()) << "collections are kept on the device";

    struct Case {
        int segment;
        std::vector<std::string> subtitles;
    } cases[] = {
        {0, {"攻略技巧", "版本资讯"}}, {1, {"知名主播", "官方认证"}}, {2, {"MOBA | 5V5", "开放世界 | 角色扮演"}}};
    for (const Case& c : cases) {
        // The first segment is not tapped, so its case also proves that posts are selected when
        // the screen opens.
        if (c.segment != 0) selectSegment(c.segment);
        EXPECT_EQ(segments().selectedSegmentIndex(), c.segment);
        ASSERT_EQ(grid()->numberOfItems(0), 2) << c.segment;
        for (const std::string& subtitle : c.subtitles) EXPECT_TRUE(harness->findByText(subtitle)) << subtitle;
        EXPECT_FALSE(emptyStateShows());
        EXPECT_TRUE(harness->snapshot("collections/segment" + std::to_string(c.segment) + ".png"));
    }
}

TEST_F(CollectionsTest, CellsOfEachKindAndTheirSize) {
    open();
    finishLoad();
    struct Case {
        int segment;
        // A reference, because type_info cannot be copied.
        const std::type_info& cell;
        const char* symbol;
    } cases[] = {{0, typeid(Collections::PostCollectionCell), "doc.text"},
                 {1, typeid(Collections::UserCollectionCell), "person.circle.fill"},
                 {2, typeid(Collections::GameCollectionCell), "gamecontroller.fill"}};
    for (const Case& c : cases) {
        selectSegment(c.segment);
        for (int item = 0; item < 2; ++item) {
            auto cell = grid()->cellForItemAt({0, item});
            ASSERT_TRUE(cell);
            // Compares the cell's exact dynamic type; a class derived from the expected one would
            // not match.
            EXPECT_EQ(typeid(*cell), c.cell);
            EXPECT_TRUE(harness->find([&](const ui::View& v) {
                return v.isDescendant(cell.get()) && ScreenHarness::symbolName(v) == c.symbol;
            })) << c.symbol;
            const auto frame = grid()->layoutAttributesForItem({0, item})->frame;
            // The 44 is made of two side margins of 16 and the gap of 12 between the two columns.
            const double width = (grid()->bounds().size.width - 44) / 2;
            EXPECT_DOUBLE_EQ(frame.size.width, width);
            EXPECT_DOUBLE_EQ(frame.size.height, width * 1.2);
        }
    }
}

TEST_F(CollectionsTest, ItemSizeOnAPhoneWideGrid) {
    // Asks the controller for the size directly, without showing it. For a grid 375 wide the width
    // is (375 - 44) / 2 = 165.5 and the height 165.5 * 1.2 = 198.6.
    CollectionsViewController controller;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    ui::CollectionView collection(ui::Rect{0, 0, 375, 600}, layout);
    const ui::Size size = controller.sizeForItemAt(collection, *layout, {0, 0});
    EXPECT_DOUBLE_EQ(size.width, 165.5);
    EXPECT_DOUBLE_EQ(size.height, 198.6);
}

TEST_F(CollectionsTest, PullToRefreshReplacesTheEntries) {
    open();
    finishLoad();
    harness->pullToRefresh(*grid());
    EXPECT_TRUE(harness->find<LoadingView>());
    // The refresh takes the same delay as the first load. Were the new entries added to the old,
    // this segment would hold four afterwards instead of two.
    finishLoad();
    EXPECT_FALSE(harness->find<LoadingView>());
    ASSERT_TRUE(harness->find<ui::RefreshControl>());
    EXPECT_FALSE(harness->find<ui::RefreshControl>()->isRefreshing());
    EXPECT_EQ(grid()->numberOfItems(0), 2) << "six entries in all, not twelve";
}

TEST_F(CollectionsTest, EachKindOpensItsScreenWithTheBottomBarHidden) {
    // The game's page is not built yet: it is known by its title alone.
    struct Case {
        int segment;
        int item;
        // A pointer rather than a reference, so that null can stand for a page that is recognised
        // by its title alone.
        const std::type_info* screen;
        const char* title;
    } cases[] = {{0, 0, &typeid(PostDetailViewController), nullptr},
                 {1, 0, &typeid(UserProfileViewController), "用户资料"},
                 {2, 1, nullptr, "游戏详情"}};
    for (const Case& c : cases) {
        // A fresh screen for each case. The page pushed by the case before is gone, so a stack of
        // exactly two means the collections and the one page just opened.
        open();
        finishLoad();
        selectSegment(c.segment);
        ASSERT_TRUE(grid()->tapItem({0, c.item}));
        harness->advance(0.5);
        auto stack = harness->navigationStack();
        ASSERT_EQ(stack.size(), 2u);
        if (c.screen) {
            EXPECT_EQ(typeid(*stack.back()), *c.screen);
        }
        EXPECT_TRUE(stack.back()->hidesBottomBarWhenPushed());
        if (c.title) {
            EXPECT_TRUE(harness->findByText(c.title)) << c.title;
        }
    }
    // Waited for after the loop, as the post's page asks for its data on its own. The path shows
    // that the entry's id, 1 for the first post, was handed on to that page.
    waitForRequests("GET", "/content/posts/{id}", 1);
    EXPECT_EQ(backend().requests("GET", "/content/posts/{id}").at(0).path, "/content/posts/1");
}

TEST_F(CollectionsTest, UserEntryOnAnOlderSystemShowsANoticeInstead) {
    // Set before the screen opens; 14.5 lies just below the iOS 15 that the notice asks for. The
    // stack of one below shows that nothing was pushed.
    ui::SystemVersion::setCurrentOverride(ui::SystemVersion{14, 5});
    open();
    finishLoad();
    selectSegment(1);
    grid()->tapItem({0, 0});
    harness->advance(0.5);
    EXPECT_EQ(harness->navigationStack().size(), 1u);
    EXPECT_TRUE(toastShows("用户资料功能需要iOS 15或更高版本"));
}

TEST_F(CollectionsTest, ThePlaceholderWaitsForTheLoadAndNoSegmentCountsAsPosts) {
    open();
    // Before the first load ends nothing is held (the overlay takes taps, so the change comes
    // from code): the placeholder waits for the entries rather than saying there are none.
    segments().setSelectedSegmentIndex(2);
    // Setting the index from code does not run the handler, so the event is sent as a tap would
    // send it.
    segments().sendActions(ui::ControlEvent::ValueChanged);
    harness->layout();
    EXPECT_FALSE(emptyStateShows());
    EXPECT_EQ(grid()->numberOfItems(0), 0);
    finishLoad();
    EXPECT_FALSE(emptyStateShows());
    // Games were chosen during the load and appear when it ends, without a second choice.
    EXPECT_TRUE(harness->findByText("MOBA | 5V5"));

    // No event is sent here: the grid is reloaded directly, so its data source has to answer while
    // no segment is selected. It then gives the two posts.
    segments().setSelectedSegmentIndex(ui::SegmentedControl::noSegment);
    grid()->reloadData();
    harness->layout();
    EXPECT_EQ(shownTitles().size(), 2u);
    EXPECT_TRUE(harness->findByText("攻略技巧"));
}

TEST_F(CollectionsTest, ReleasedWithinTheSecondTheLoadDoesNothing) {
    open();
    // The weak pointer watches the screen without keeping it alive. The fixture's screen and
    // navigation and the harness's root must all let go before it can expire. After that gridView
    // points to nothing valid and must not be used.
    std::weak_ptr<CollectionsViewController> weak = screen;
    screen.reset();
    navigation.reset();
    harness->setRoot(std::make_shared<ui::ViewController>());
    harness->advance(0.1);
    EXPECT_TRUE(weak.expired());
    // Runs past the moment the load would have ended. There is nothing left to check: the test
    // passes if the late callback does no harm with its controller gone.
    harness->advance(CollectionsViewController::loadDelay);
}

} // namespace
