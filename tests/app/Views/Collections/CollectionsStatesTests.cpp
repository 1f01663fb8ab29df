/*
 * Puts the collections screen into the states before and after its load, with and without a
 * network, and takes a picture of each tab in each state. The load ends after a fixed delay, so
 * the tests choose the state by how far they advance time after opening. The last test bypasses
 * the screen and lays out the cells by hand to see how long texts fit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Views/Collections/CollectionsViewController.h"
#include "Views/Collections/GameCollectionCell.h"
#include "Views/Collections/PostCollectionCell.h"
#include "Views/Collections/UserCollectionCell.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using Collections::CollectionItem;
using Collections::CollectionType;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

// Indexed by segment, so the order must match that of the segmented control. The names also go
// into the snapshot file names, as in "collections/users-offline".
const char* const stateTabNames[] = {"posts", "users", "games"};

// The collections, opened from the Me tab, in the states users meet. The entries are kept on the
// device, so the network plays no part in what they show.
class CollectionsStatesTest : public testsupport::StateScreenTest {
protected:
    // Advances 0.1 s, which is short of the load's end, so the screen is left with its overlay up.
    // Callers that want the entries must advance by loadDelay themselves.
    void open() {
        showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(std::make_shared<CollectionsViewController>(), false);
        harness->advance(0.1);
        grid = harness->find<ui::CollectionView>();
        ASSERT_TRUE(grid);
    }
    // Chooses the segment from code: the overlay of a load takes taps.
    void choose(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        control->setSelectedSegmentIndex(segment);
        // The handler runs on the event, so it is sent by hand after the index is set from code.
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // Looks for a visible placeholder, so one that exists but is hidden does not count.
    bool emptyShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool overlayShows() const {
        return harness->find<LoadingView>([](const LoadingView& v) { return ScreenHarness::isVisible(v); });
    }

    // Set by open() and not owned: it points into the shown screen and is valid only as long as
    // that screen lives.
    ui::CollectionView* grid = nullptr;
};

TEST_F(CollectionsStatesTest, EachTabOfflineShowsTheEntriesKeptOnTheDevice) {
    // Must come before open(), so that the load itself starts without a network.
    goOffline();
    open();
    harness->advance(CollectionsViewController::loadDelay);
    harness->layout();
    EXPECT_FALSE(overlayShows());
    for (int segment = 0; segment < 3; ++segment) {
        SCOPED_TRACE(stateTabNames[segment]);
        choose(segment);
        EXPECT_EQ(grid->numberOfItems(0), 2);
        EXPECT_FALSE(emptyShows());
        EXPECT_TRUE(harness->toastTexts().empty()) << "nothing failed";
        EXPECT_TRUE(
            snapshotState(*harness, std::string("collections/") + stateTabNames[segment] + "-offline", segment == 0));
    }
    // Shows that no request was even tried, rather than tried and failed unnoticed.
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(CollectionsStatesTest, WhileTheEntriesAreComingNoTabSaysItIsEmpty) {
    // Before the first load ends nothing is held: each tab shows the overlay, not a placeholder
    // saying there is nothing collected.
    open();
    // The loop advances no time of its own, so all three tabs are seen during the same first load.
    for (int segment = 0; segment < 3; ++segment) {
        SCOPED_TRACE(stateTabNames[segment]);
        choose(segment);
        EXPECT_EQ(grid->numberOfItems(0), 0);
        EXPECT_TRUE(overlayShows());
        EXPECT_FALSE(emptyShows());
        EXPECT_TRUE(
            snapshotState(*harness, std::string("collections/") + stateTabNames[segment] + "-loading", segment == 0));
    }
    harness->advance(CollectionsViewController::loadDelay);
    harness->layout();
    EXPECT_FALSE(overlayShows());
    EXPECT_FALSE(emptyShows());
    // The games tab is still selected from the loop, so the load fills the tab chosen while it was
    // running, not just the first one.
    EXPECT_EQ(grid->numberOfItems(0), 2);
}

TEST_F(CollectionsStatesTest, LongTitlesStayInTheirCells) {
    // The cells of the three kinds side by side as the grid sizes them on a phone.
    const std::string subtitle = "开放世界 | 角色扮演 | 动作冒险 | 多人在线 | 赛季通行证";
    const CollectionItem items[] = {
        {1, CollectionType::post, longName, std::nullopt, subtitle, 1},
        {2, CollectionType::user, longName, std::nullopt, subtitle, 2},
        {3, CollectionType::game, longName, std::nullopt, subtitle, 3},
    };
    auto host = std::make_shared<ui::ViewController>();
    showInTab(host, 4);
    // A phone 390 wide, less two side margins of 16 and a gap of 12, leaves 346, so each of the
    // two columns is 173 wide.
    const double width = (390 - 2 * 16 - 12) / 2.0;
    for (std::size_t i = 0; i < 3; ++i) {
        std::shared_ptr<ui::CollectionViewCell> cell;
        // Each cell is configured through its own type before it is kept as a plain
        // CollectionViewCell, because the placing code below needs nothing more than the base.
        switch (items[i].type) {
        case CollectionType::post: {
            auto post = std::make_shared<Collections::PostCollectionCell>();
            post->configure(items[i]);
            cell = post;
            break;
        }
        case CollectionType::user: {
            auto user = std::make_shared<Collections::UserCollectionCell>();
            user->configure(items[i]);
            cell = user;
            break;
        }
        case CollectionType::game: {
            auto game = std::make_shared<Collections::GameCollectionCell>();
            game->configure(items[i]);
            cell = game;
            break;
        }
        }
        // Two columns, filled row by row. Item 0 lies at (16, 120), item 1 at (201, 120), and item
        // 2 starts the second row at (16, 339.6), since a cell is 173 * 1.2 = 207.6 high and the
        // gap is 12.
        const double x = 16 + static_cast<double>(i % 2) * (width + 12);
        const double y = 120 + static_cast<double>(i / 2) * (width * 1.2 + 12);
        cell->setFrame({{x, y}, {width, width * 1.2}});
        host->view()->addSubview(cell);
    }
    harness->layout();
    EXPECT_TRUE(snapshotState(*harness, "collections/long-texts", true));
}

} // namespace
