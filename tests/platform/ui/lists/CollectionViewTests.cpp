/*
 * Drives a collection view with a flow layout through a real data source and delegate, and checks
 * frames, cell reuse, selection, presses, updates, scrolling and self-sizing. A test sets up the
 * layout and the Grid first, then calls show, which puts the collection in the window and lays it
 * out. From there on the collection asks the Grid for counts, cells and sizes and reports back to
 * it. The Grid records those calls, and the tests compare the records with what is on screen. Time
 * moves only when a test advances it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

namespace {

using testsupport::ControlTestFixture;
using ui::EdgeInsets;
using ui::IndexPath;
using ui::Rect;
using ui::Size;
using Direction = ui::CollectionViewScrollDirection;

// Counts how often cells are built and how often they are recycled, which is how the scrolling
// test tells reuse from creation. The counters belong to the class and not to a cell, so the
// fixture sets them back to zero before each test.
class TileCell : public ui::CollectionViewCell {
public:
    static inline int made = 0;
    static inline int reused = 0;
    TileCell() {
        ++made;
        label = std::make_shared<ui::Label>();
        contentView().addSubview(label);
    }
    // The base version runs first so that its own reset still takes place for a recycled cell.
    void prepareForReuse() override {
        CollectionViewCell::prepareForReuse();
        ++reused;
    }
    std::shared_ptr<ui::Label> label;
};

// A label pinned inside the content: the item takes the label's size plus 8 around.
class SizingCell : public ui::CollectionViewCell {
public:
    SizingCell() {
        label = std::make_shared<ui::Label>();
        contentView().addSubview(label);
        // The inset ties the label to the content on four sides, so a label of width w asks for a
        // cell of width w + 16. Without these constraints the label's size could not reach the
        // cell.
        label->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview().inset(8); });
    }
    std::shared_ptr<ui::Label> label;
};

// Adds nothing to its base. Its type alone lets a test confirm that the registered class is the
// one that was created.
class HeaderView : public ui::CollectionReusableView {};

// Acts as both data source and delegate. Tests change the data by assigning counts, one entry per
// section, and then tell the collection about it, or deliberately don't.
class Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    std::vector<int> counts{0};
    std::vector<Size> sizes; // per item of section 0, when set
    std::string cellIdentifier = "Tile";
    bool headers = false;
    std::vector<IndexPath> displayed;
    std::vector<std::vector<IndexPath>> displayPasses;
    std::vector<IndexPath> selected;
    // One entry per cell request, in order. The growth of this list shows how many cells an update
    // fetched again.
    std::vector<IndexPath> asked;

    int numberOfSections(ui::CollectionView&) override { return static_cast<int>(counts.size()); }
    // A section beyond the counts throws instead of reading past the vector, so a collection that
    // asks for one fails loudly.
    int numberOfItemsInSection(ui::CollectionView&, int section) override { return counts.at(section); }
    // Serves both cell classes: cellIdentifier picks the class, and the casts fill whichever kind
    // came back. The label is set on each request, because a recycled cell still carries the text
    // of its former item.
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view, IndexPath path) override {
        asked.push_back(path);
        auto cell = view.dequeueReusableCell(cellIdentifier, path);
        if (auto tile = std::dynamic_pointer_cast<TileCell>(cell)) tile->label->setText(std::to_string(path.row));
        if (auto sizing = std::dynamic_pointer_cast<SizingCell>(cell)) {
            // Later rows get longer text, 3 letters for row 0 and 9 for row 2, so measured widths
            // must grow with the row.
            sizing->label->setText(std::string(static_cast<std::size_t>(path.row + 1) * 3, 'w'));
        }
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView>
    viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind, IndexPath path) override {
        // Null means no view for this element. It is the answer for footers, and for headers too
        // until a test switches them on.
        if (!headers || kind != ui::CollectionView::elementKindSectionHeader) return nullptr;
        return view.dequeueReusableSupplementaryView(kind, "Header", path);
    }
    Size sizeForItemAt(ui::CollectionView& view, ui::CollectionViewLayout& layout, IndexPath path) override {
        // Items past the end of sizes, and those of other sections, fall back to the base class.
        // An empty vector thus turns per-item sizes off.
        if (path.section == 0 && path.row < static_cast<int>(sizes.size())) return sizes[path.row];
        return CollectionViewDelegateFlowLayout::sizeForItemAt(view, layout, path);
    }
    void willDisplay(ui::CollectionView&, ui::CollectionViewCell&, IndexPath path) override {
        displayed.push_back(path);
    }
    void didSelectItemAt(ui::CollectionView&, IndexPath path) override { selected.push_back(path); }
};

// The layout and grid exist before the collection does, so a test can configure or replace them
// and then call show. Replacing either afterwards would leave the collection working with the old
// one.
class CollectionViewTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        TileCell::made = TileCell::reused = 0;
        // Screen insets could shift the content, while the expected frames and offsets count from
        // the collection's own edges.
        window->setScreenSafeAreaInsets({});
        layout = std::make_shared<ui::CollectionViewFlowLayout>();
        grid = std::make_shared<Grid>();
    }
    // The cell classes and counts are in place before the data source is set, because the
    // collection may ask for cells as soon as it has one. The layout pass at the end creates the
    // visible cells, so tests can look them up right after this returns.
    void show(Rect frame, std::vector<int> counts) {
        collection = add(std::make_shared<ui::CollectionView>(layout), frame);
        collection->registerClass<TileCell>("Tile");
        collection->registerClass<SizingCell>("Sizing");
        collection->registerSupplementaryClass<HeaderView>(ui::CollectionView::elementKindSectionHeader, "Header");
        grid->counts = std::move(counts);
        collection->setDataSource(grid);
        collection->setDelegate(grid);
        window->layoutIfNeeded();
    }
    // A missing item gives a rectangle with negative size, which equals none of the expected
    // frames. The comparison then fails with a readable message instead of a null access.
    Rect frameOf(IndexPath path) {
        auto attributes = collection->layoutAttributesForItem(path);
        return attributes ? attributes->frame : Rect(-1, -1, -1, -1);
    }

    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<Grid> grid;
    std::shared_ptr<ui::CollectionView> collection;
};

// A line takes as many items as fit with the minimum gap. With items 100 wide in 390, three need
// 320 and four would need 430. The spare 90 goes into the two gaps, 45 each, so the items start at
// 0, 145 and 290. An incomplete last row keeps those columns. With items 300 wide, one fits and is
// centred at (390 - 300) / 2 = 45.
TEST_F(CollectionViewTests, FlowLayoutGeometry) {
    struct Case {
        const char* name;
        Rect frame;
        Direction direction;
        Size itemSize;
        // Line spacing separates rows when scrolling vertically and columns when scrolling
        // horizontally. In the horizontal strip the step is 80 + 8 = 88, so item 4 starts at 16 +
        // 4 * 88 = 368. The interitem spacing is a minimum that spreading may enlarge.
        double line, interitem;
        EdgeInsets inset;
        // Only the height is given for vertical scrolling. With header 40, insets of 10, items 100
        // high and footer 30, a section is 190 high, so the second section's items start at 190 +
        // 40 + 10 = 240.
        Size header, footer;
        std::vector<int> counts;
        // With 100 and 200 on the first line, the spare 90 becomes the gap and the second item
        // starts at 190. The line is as high as its tallest item, 60, so the item 40 high sits 10
        // down. The next line starts at 60 + 5 = 65.
        std::vector<Size> sizes;
        std::vector<std::pair<IndexPath, Rect>> expected;
        // Covers the far inset but no spacing after the last line: seven items in three rows give
        // 3 * 50 + 2 * 10 = 170, and the strip ends at 368 + 80 + 16 = 464.
        Size contentSize;
    } cases[] = {
        {"rows of three, spread over the width; a lone last item at the row's start",
         {0, 0, 390, 600},
         Direction::Vertical,
         {100, 50},
         10,
         10,
         {},
         {},
         {},
         {7},
         {},
         {{{0, 0}, {0, 0, 100, 50}},
          {{0, 1}, {145, 0, 100, 50}},
          {{0, 2}, {290, 0, 100, 50}},
          {{0, 3}, {0, 60, 100, 50}},
          {{0, 6}, {0, 120, 100, 50}}},
         {390, 170}},
        {"a last row of two in the grid's first two columns",
         {0, 0, 390, 600},
         Direction::Vertical,
         {100, 50},
         10,
         10,
         {},
         {},
         {},
         {5},
         {},
         {{{0, 3}, {0, 60, 100, 50}}, {{0, 4}, {145, 60, 100, 50}}},
         {390, 110}},
        {"a lone item of a section that one row would hold twice: at the start",
         {0, 0, 390, 600},
         Direction::Vertical,
         {173, 120},
         12,
         12,
         {12, 16, 12, 16},
         {},
         {},
         {1},
         {},
         {{{0, 0}, {16, 12, 173, 120}}},
         {390, 144}},
        {"a column of items too wide for two a row: each centred, the last too",
         {0, 0, 390, 600},
         Direction::Vertical,
         {300, 50},
         10,
         10,
         {},
         {},
         {},
         {3},
         {},
         {{{0, 0}, {45, 0, 300, 50}}, {{0, 2}, {45, 120, 300, 50}}},
         {390, 170}},
        {"two columns inside section insets",
         {0, 0, 390, 600},
         Direction::Vertical,
         {173, 120},
         12,
         12,
         {12, 16, 12, 16},
         {},
         {},
         {4},
         {},
         {{{0, 0}, {16, 12, 173, 120}}, {{0, 1}, {201, 12, 173, 120}}, {{0, 3}, {201, 144, 173, 120}}},
         {390, 276}},
        {"headers and footers around each section; a row the items run out on packs from its start",
         {0, 0, 390, 600},
         Direction::Vertical,
         {100, 100},
         10,
         10,
         {10, 10, 10, 10},
         {0, 40},
         {0, 30},
         {2, 2},
         {},
         {{{0, 0}, {10, 50, 100, 100}}, {{0, 1}, {120, 50, 100, 100}}, {{1, 0}, {10, 240, 100, 100}}},
         {390, 380}},
        {"a horizontal strip: one item per column, centred in the height",
         {0, 0, 390, 160},
         Direction::Horizontal,
         {80, 140},
         8,
         8,
         {8, 16, 8, 16},
         {},
         {},
         {5},
         {},
         {{{0, 0}, {16, 10, 80, 140}}, {{0, 1}, {104, 10, 80, 140}}, {{0, 4}, {368, 10, 80, 140}}},
         {464, 160}},
        {"a carousel whose next page peeks in",
         {0, 0, 390, 160},
         Direction::Horizontal,
         {358, 160},
         12,
         0,
         {},
         {},
         {},
         {3},
         {},
         {{{0, 0}, {0, 0, 358, 160}}, {{0, 1}, {370, 0, 358, 160}}, {{0, 2}, {740, 0, 358, 160}}},
         {1098, 160}},
        {"sizes per item from the delegate, centred across their line",
         {0, 0, 390, 600},
         Direction::Vertical,
         {50, 50},
         5,
         10,
         {},
         {},
         {},
         {3},
         {{100, 40}, {200, 60}, {150, 30}},
         {{{0, 0}, {0, 10, 100, 40}}, {{0, 1}, {190, 0, 200, 60}}, {{0, 2}, {0, 65, 150, 30}}},
         {390, 95}},
    };
    for (const auto& c : cases) {
        // Each case gets its own layout, so no setting survives from the one before.
        layout = std::make_shared<ui::CollectionViewFlowLayout>();
        layout->setScrollDirection(c.direction);
        layout->setItemSize(c.itemSize);
        layout->setMinimumLineSpacing(c.line);
        layout->setMinimumInteritemSpacing(c.interitem);
        layout->setSectionInset(c.inset);
        layout->setHeaderReferenceSize(c.header);
        layout->setFooterReferenceSize(c.footer);
        grid->sizes = c.sizes;
        show(c.frame, c.counts);
        for (const auto& [path, rect] : c.expected) {
            EXPECT_EQ(frameOf(path), rect) << c.name << " item " << path.section << "," << path.row;
            // Attributes exist for items off screen too, but cells need not. The carousel's third
            // item starts at 740 in a view 390 wide, so the cell's frame is checked only where
            // there is a cell.
            if (auto cell = collection->cellForItemAt(path)) {
                EXPECT_EQ(cell->frame(), rect) << c.name;
            }
        }
        EXPECT_EQ(collection->contentSize(), c.contentSize) << c.name;
        // The next case adds another collection to the same window, so this one has to leave
        // first.
        collection->removeFromSuperview();
    }
}

// Jumps a whole screen at a time, so nearly all the cells on view change owner at each step. 3000
// items in rows of three, 130 apart, reach about 130000 down, far past the last stop at 60 * 844 =
// 50640, so no jump is cut short.
TEST_F(CollectionViewTests, ItemsReuseCellsAndAppearInOrder) {
    layout->setItemSize({120, 120});
    layout->setMinimumLineSpacing(10);
    show({0, 0, 390, 844}, {3000});
    // Three items fit across 390, and a height of 844 touches at most eight rows that are 130
    // apart.
    const int screenful = 3 * 8;
    EXPECT_EQ(grid->displayed.front(), (IndexPath{0, 0}));
    EXPECT_TRUE(std::is_sorted(grid->displayed.begin(), grid->displayed.end()));
    for (int screen = 1; screen <= 60; ++screen) {
        // Starts the record afresh, so the order is checked within one screen and not across
        // jumps.
        grid->displayed.clear();
        collection->setContentOffset({0, screen * 844.0});
        window->layoutIfNeeded();
        ASSERT_FALSE(grid->displayed.empty());
        EXPECT_TRUE(std::is_sorted(grid->displayed.begin(), grid->displayed.end())) << "willDisplay in display order";
        for (const auto& cell : collection->visibleCells()) {
            auto path = collection->indexPathForCell(*cell);
            ASSERT_TRUE(path);
            // The text was set for the item the cell was last filled for. If it differs from the
            // current row, a recycled cell was shown without being filled again.
            EXPECT_EQ(std::static_pointer_cast<TileCell>(cell)->label->text(), std::to_string(path->row));
        }
    }
    // The limits leave room for some spare cells: at most 48 built, while 60 jumps must recycle
    // more than 720. Building new cells on each screen would break both.
    EXPECT_LE(TileCell::made, 2 * screenful);
    EXPECT_GT(TileCell::reused, 30 * screenful);
}

// Goes through three ways to select: a touch, tapItem and selectItem. The first two inform the
// delegate and the last does not, which is why the recorded count stays at two.
TEST_F(CollectionViewTests, SelectionByTapAndFromCode) {
    layout->setItemSize({100, 100});
    show({0, 0, 390, 844}, {9});
    ASSERT_TRUE(dispatcher->tap(*collection->cellForItemAt({0, 4})));
    EXPECT_EQ(grid->selected, std::vector<IndexPath>{(IndexPath{0, 4})});
    EXPECT_TRUE(collection->cellForItemAt({0, 4})->isSelected());
    // Selecting item 5 replaces item 4, since multiple selection is not switched on.
    ASSERT_TRUE(collection->tapItem({0, 5}));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), std::vector<IndexPath>{(IndexPath{0, 5})}) << "one at a time";
    collection->deselectItem({0, 5}, true);
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
    collection->selectItem(IndexPath{0, 8}, false, ui::CollectionViewScrollPosition::None);
    EXPECT_EQ(grid->selected.size(), 2u) << "selecting from code tells nobody";
    EXPECT_TRUE(collection->cellForItemAt({0, 8})->isSelected());
}

// Records the press and selection calls in order; `allowHighlight` answers shouldHighlightItemAt.
class PressGrid : public Grid {
public:
    std::vector<std::string> calls;
    bool allowHighlight = true;
    bool shouldHighlightItemAt(ui::CollectionView&, IndexPath) override { return allowHighlight; }
    void didHighlightItemAt(ui::CollectionView&, IndexPath path) override {
        calls.push_back("down " + std::to_string(path.row));
    }
    void didUnhighlightItemAt(ui::CollectionView&, IndexPath path) override {
        calls.push_back("up " + std::to_string(path.row));
    }
    // Calls the Grid version first, so the list of selected paths stays complete alongside the
    // ordered record.
    void didSelectItemAt(ui::CollectionView& view, IndexPath path) override {
        Grid::didSelectItemAt(view, path);
        calls.push_back("select " + std::to_string(path.row));
    }
};

// A press highlights at once but selects only when the finger lifts in place. The calls are
// compared as one ordered list, so a missing, extra or misplaced call fails.
TEST_F(CollectionViewTests, AFingerDownHighlightsTheItemUntilItLiftsIsCancelledOrDrags) {
    auto press = std::make_shared<PressGrid>();
    // Has to happen before show, which hands the grid to the collection as its delegate.
    grid = press;
    layout->setItemSize({100, 100});
    // Sixty items in rows of three need at least 20 * 100 = 2000 of height, more than the 844
    // shown, so the drag case has room to scroll.
    show({0, 0, 390, 844}, {60});
    struct Case {
        const char* name;
        bool allow;
        // Ends the press that began at `at` (window coordinates); the finger may still be down.
        std::function<void(ui::Point at)> end;
        std::vector<std::string> calls;
    } cases[] = {
        {"lift", true, [&](ui::Point at) { dispatcher->touchEnded(at); }, {"down 4", "up 4", "select 4"}},
        {"cancel", true, [&](ui::Point at) { dispatcher->touchCancelled(at); }, {"down 4", "up 4"}},
        {"drag",
         true,
         [&](ui::Point at) {
             // Moves up 20 every 0.02 seconds, 200 in all, which turns the press into a scroll.
             // The finger is still down at the end, so the highlight must go because of the drag
             // and not because of a lift.
             for (int i = 1; i <= 10; ++i) {
                 advance(0.02);
                 dispatcher->touchMoved({at.x, at.y - 20 * i});
             }
             EXPECT_TRUE(collection->isDragging());
         },
         {"down 4", "up 4"}},
        {"delegate veto", false, [&](ui::Point at) { dispatcher->touchEnded(at); }, {"select 4"}},
    };
    for (const auto& c : cases) {
        // The drag case leaves the content scrolled and other cases leave item 4 selected. Both
        // are undone first, and the calls are cleared after that so the clean-up is not counted.
        collection->setContentOffset({0, 0});
        collection->selectItem(std::nullopt, false, ui::CollectionViewScrollPosition::None);
        press->calls.clear();
        press->allowHighlight = c.allow;
        auto cell = collection->cellForItemAt({0, 4});
        auto look = std::make_shared<ui::View>();
        // This view is normally tied to selection. That it shows during a press, with nothing
        // selected yet, proves that the highlight uses it as well.
        cell->setSelectedBackgroundView(look);
        const Rect frame = cell->convertRectTo(cell->bounds(), nullptr);
        const ui::Point at{frame.midX(), frame.midY()};
        // After a veto neither the highlight nor its two callbacks appear, but lifting the finger
        // still selects. Highlighting and selecting are separate decisions.
        dispatcher->touchBegan(at);
        EXPECT_EQ(cell->isHighlighted(), c.allow) << c.name;
        EXPECT_EQ(!look->isHidden(), c.allow) << c.name;
        EXPECT_TRUE(collection->indexPathsForSelectedItems().empty()) << c.name << ": a press does not select yet";
        c.end(at);
        EXPECT_FALSE(cell->isHighlighted()) << c.name;
        // Lifts the finger where the drag stopped. In the other cases the touch is already over,
        // so this must add no calls.
        dispatcher->touchEnded({at.x, at.y - 200});
        // Gives scrolling after the drag time to come to rest, so nothing carries over into the
        // next case.
        advance(3);
        EXPECT_EQ(press->calls, c.calls) << c.name;
    }
}

// The data changes first and the collection is told second, because it compares the new counts
// with the announced changes. The selection and the existing cells should move along with their
// items.
TEST_F(CollectionViewTests, InsertDeleteAndReloadKeepItemsInStep) {
    layout->setItemSize({100, 100});
    show({0, 0, 390, 844}, {5});
    collection->selectItem(IndexPath{0, 2}, false, ui::CollectionViewScrollPosition::None);
    auto cellTwo = collection->cellForItemAt({0, 2});

    grid->counts = {7};
    // Insert positions count in the new order: 6 is the last of seven items and did not exist
    // among the old five. The insertion at 0 pushes the selected item from 2 to 3, and the one at
    // 6 does not affect it.
    collection->insertItems({{0, 0}, {0, 6}});
    EXPECT_EQ(collection->indexPathsForSelectedItems(), std::vector<IndexPath>{(IndexPath{0, 3})});
    // It is the same cell object, so the item kept its cell and was not fetched again.
    EXPECT_EQ(collection->cellForItemAt({0, 3}), cellTwo);
    EXPECT_EQ(collection->visibleCells().size(), 7u);

    grid->counts = {6};
    // Delete positions count in the order before the deletion. Item 3 is the selected one, so the
    // selection goes with it.
    collection->deleteItems({{0, 3}});
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
    EXPECT_EQ(collection->numberOfItems(0), 6);

    const auto asked = grid->asked.size();
    collection->reloadItems({{0, 1}});
    EXPECT_TRUE(collection->cellForItemAt({0, 1}));
    // Exactly one more request: reloading an item must not fetch its neighbours again.
    EXPECT_EQ(grid->asked.size(), asked + 1);

    // Changes that do not add up, and counts changed behind the view's back, reload everything.
    grid->counts = {2};
    // Six items less one would leave five, but the data source reports two. The mismatch must end
    // in a full reload showing two.
    collection->deleteItems({{0, 0}});
    EXPECT_EQ(collection->visibleCells().size(), 2u);
    grid->counts = {1};
    // Nothing announced the drop to one item, so the lookups themselves have to notice it. A
    // missing item or section answers with null or false, and scrolling to a missing item has to
    // be harmless.
    EXPECT_FALSE(collection->cellForItemAt({0, 1}));
    EXPECT_FALSE(collection->tapItem({0, 1}));
    EXPECT_FALSE(collection->tapItem({3, 0}));
    EXPECT_FALSE(collection->layoutAttributesForItem({0, 5}));
    collection->scrollToItem({0, 9}, ui::CollectionViewScrollPosition::Top, false);
    EXPECT_EQ(collection->visibleCells().size(), 1u);
}

// Fifty rows of 100 make 5000, and with 600 in view the offset can reach 4400. Item 10 spans 1000
// to 1100: at the top that is 1000, centred 1050 - 300 = 750, at the bottom 1100 - 600 = 500. Item
// 48 would need 4800 and stops at 4400.
TEST_F(CollectionViewTests, ScrollToItemPositions) {
    layout->setItemSize({390, 100});
    layout->setMinimumLineSpacing(0);
    show({0, 0, 390, 600}, {50});
    struct Case {
        const char* name;
        int item;
        ui::CollectionViewScrollPosition position;
        double expectedY;
    } cases[] = {
        {"top", 10, ui::CollectionViewScrollPosition::Top, 1000},
        {"centred", 10, ui::CollectionViewScrollPosition::CenteredVertically, 1050 - 300},
        {"bottom", 10, ui::CollectionViewScrollPosition::Bottom, 1100 - 600},
        {"top near the end is clamped", 48, ui::CollectionViewScrollPosition::Top, 5000 - 600},
        {"already in view stays", 12, ui::CollectionViewScrollPosition::None, 5000 - 600},
    };
    collection->setContentOffset({0, 0});
    for (const auto& c : cases) {
        // With the offset at 1000 the view shows 1000 to 1600, and item 12 spans 1200 to 1300. It
        // is already in view, so the offset must stay where it is.
        if (c.position == ui::CollectionViewScrollPosition::None) collection->setContentOffset({0, 1000});
        collection->scrollToItem({0, c.item}, c.position, false);
        const double expected = c.position == ui::CollectionViewScrollPosition::None ? 1000 : c.expectedY;
        EXPECT_DOUBLE_EQ(collection->contentOffset().y, expected) << c.name;
    }
    collection->scrollToItem({0, 20}, ui::CollectionViewScrollPosition::Top, true);
    // An animated scroll arrives over time, so the clock has to move before the offset is read.
    advance(1);
    EXPECT_DOUBLE_EQ(collection->contentOffset().y, 2000);
}

// Each item fills the width, so a page is 390. The drag covers 200 to the left, a little over half
// a page, and must settle on the second page rather than where the finger left it.
TEST_F(CollectionViewTests, PagingCarouselAndPullToRefresh) {
    layout->setScrollDirection(Direction::Horizontal);
    layout->setItemSize({390, 200});
    layout->setMinimumLineSpacing(0);
    show({0, 100, 390, 200}, {4});
    collection->setPagingEnabled(true);
    dispatcher->drag({300, 200}, {100, 200}, 10, 0.1);
    advance(1);
    EXPECT_DOUBLE_EQ(collection->contentOffset().x, 390);
    // At offset 390 the neighbours touch the edges without overlapping the view, so only one item
    // counts as visible.
    EXPECT_EQ(collection->indexPathsForVisibleItems(), std::vector<IndexPath>{(IndexPath{0, 1})});

    // A vertical grid with a refresh control.
    collection->removeFromSuperview();
    // A new layout is needed because the old one still scrolls horizontally.
    layout = std::make_shared<ui::CollectionViewFlowLayout>();
    show({0, 0, 390, 844}, {4});
    auto refresh = std::make_shared<ui::RefreshControl>();
    int refreshed = 0;
    refresh->addAction([&](ui::Control&) { ++refreshed; }, ui::ControlEvent::ValueChanged);
    collection->setRefreshControl(refresh);
    collection->performDrag({0, 250});
    // One long pull must fire the action once, not repeatedly while the drag goes on.
    EXPECT_EQ(refreshed, 1);
}

// The estimate of 50 by 50 only stands in until the cells are measured. The final size must come
// from each label, so the expected values are computed from the labels and not written down.
TEST_F(CollectionViewTests, EstimatedSizesMeasureTheItemsAndHeadersShow) {
    layout->setEstimatedItemSize({50, 50});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setHeaderReferenceSize({0, 44});
    // The identifier and the header switch are set before show, since the first layout pass
    // already requests the cells and the header.
    grid->cellIdentifier = "Sizing";
    grid->headers = true;
    show({0, 0, 390, 844}, {3});
    std::vector<double> widths;
    for (int i = 0; i < 3; ++i) {
        auto cell = std::static_pointer_cast<SizingCell>(collection->cellForItemAt({0, i}));
        ASSERT_TRUE(cell);
        const Size text = cell->label->intrinsicContentSize();
        // The 16 is the inset of 8 on both sides of the label.
        EXPECT_NEAR(cell->frame().size.width, text.width + 16, 0.01) << i;
        EXPECT_NEAR(cell->frame().size.height, text.height + 16, 0.01) << i;
        widths.push_back(cell->frame().size.width);
    }
    EXPECT_LT(widths[0], widths[2]);
    auto header = collection->supplementaryView(ui::CollectionView::elementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    // The reference size gives a width of 0, yet the header spans the full 390. In vertical
    // scrolling just its height is used.
    EXPECT_EQ(header->frame(), Rect(0, 0, 390, 44));
    EXPECT_TRUE(dynamic_cast<HeaderView*>(header.get()));
}

} // namespace
