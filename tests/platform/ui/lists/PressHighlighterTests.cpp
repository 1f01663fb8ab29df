/*
 * Runs the same press scenario against a table and a collection view, then a swipe scenario
 * against the table alone. The data sources double as delegates and append the press callbacks to
 * a list of strings, so a test can compare both the calls and their order. A Subject hides which
 * list is under test behind a few functions that the fixture fills in. Touches go through the
 * fixture's dispatcher, and time passes only when a test advances it, so a state can be checked
 * while the finger is still down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"

namespace {

using testsupport::ControlTestFixture;
using ui::IndexPath;
using ui::Rect;

// Press calls of either list, as "down 3" / "up 4" / "select 3".
struct PressCalls {
    // Kept in the order the calls came. Tests compare the whole vector, so a repeated or
    // unexpected call fails as surely as a missing one.
    std::vector<std::string> calls;
    void add(const char* what, IndexPath path) { calls.push_back(std::string(what) + " " + std::to_string(path.row)); }
};

class PressTable : public ui::TableViewDataSource, public ui::TableViewDelegate, public PressCalls {
public:
    // The row count the table is told. It has to change before insertRows is called, as
    // makeTable's insertFirst does.
    int rows = 20;
    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, IndexPath path) override {
        return table.dequeueReusableCell("Row", path);
    }
    void didHighlightRowAt(ui::TableView&, IndexPath path) override { add("down", path); }
    void didUnhighlightRowAt(ui::TableView&, IndexPath path) override { add("up", path); }
    void didSelectRowAt(ui::TableView&, IndexPath path) override { add("select", path); }
    // Offering an action here is what gives a row something to swipe open. The handler reports
    // completion at once.
    std::shared_ptr<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                             IndexPath) override {
        return ui::SwipeActionsConfiguration::make({ui::ContextualAction::make(
            ui::ContextualActionStyle::Normal, "置顶",
            [](ui::ContextualAction&, ui::View&, ui::ContextualAction::CompletionHandler done) { done(true); })});
    }
};

class HighlightGrid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate, public PressCalls {
public:
    int items = 20;
    int numberOfItemsInSection(ui::CollectionView&, int) override { return items; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view, IndexPath path) override {
        return view.dequeueReusableCell("Item", path);
    }
    void didHighlightItemAt(ui::CollectionView&, IndexPath path) override { add("down", path); }
    void didUnhighlightItemAt(ui::CollectionView&, IndexPath path) override { add("up", path); }
    void didSelectItemAt(ui::CollectionView&, IndexPath path) override { add("select", path); }
};

// One list of rows 50 high, a row per line, seen the same way whichever kind it is.
struct Subject {
    const char* name;
    std::shared_ptr<ui::View> view;
    // Points into the data source owned by the fixture's tableData or gridData, so it is valid
    // only until the same factory runs again and replaces that object.
    PressCalls* calls;
    std::function<Rect(int row)> frameOf;       // window coordinates
    // Looks the cell up afresh on each call, since a reload or an insertion may change which cell
    // shows the row. The result is dereferenced unchecked, so the row must be on screen.
    std::function<bool(int row)> isHighlighted; // the cell shown for the row
    std::function<void()> insertFirst;
    std::function<void()> reload;
};

class PressHighlighterTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // Without safe area strips nothing pushes the first row down, and the list can use the
        // full window.
        window->setScreenSafeAreaInsets({});
    }

public:
    // Each puts its list on screen, filling the window.
    Subject makeTable() {
        table = add(std::make_shared<ui::TableView>(), window->bounds());
        table->registerClass<ui::TableViewCell>("Row");
        table->setRowHeight(50);
        tableData = std::make_shared<PressTable>();
        table->setDataSource(tableData);
        table->setDelegate(tableData);
        window->layoutIfNeeded();
        // The functions capture the fixture and read its members when called, so they must not
        // outlive the test and they act on whichever table the member holds at that time.
        return {"table",
                table,
                tableData.get(),
                [this](int row) {
                    return table->convertRectTo(table->rectForRow({0, row}), nullptr);
                },
                [this](int row) {
                    return table->cellForRowAt({0, row})->isHighlighted();
                },
                [this] {
                    // The data source must already report the new total, 20 + 1 = 21, when the
                    // table is told of the insertion.
                    ++tableData->rows;
                    table->insertRows({{0, 0}}, ui::TableViewRowAnimation::None);
                },
                [this] { table->reloadData(); }};
    }
    Subject makeGrid() {
        auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
        // An item as wide as the window leaves room for one per line, and with no line spacing the
        // grid's items stack just like the table's 50 point rows.
        layout->setItemSize({390, 50});
        layout->setMinimumLineSpacing(0);
        grid = add(std::make_shared<ui::CollectionView>(layout), window->bounds());
        grid->registerClass<ui::CollectionViewCell>("Item");
        gridData = std::make_shared<HighlightGrid>();
        grid->setDataSource(gridData);
        grid->setDelegate(gridData);
        window->layoutIfNeeded();
        return {"collection",
                grid,
                gridData.get(),
                [this](int row) {
                    return grid->convertRectTo(grid->layoutAttributesForItem({0, row})->frame, nullptr);
                },
                [this](int row) {
                    return grid->cellForItemAt({0, row})->isHighlighted();
                },
                [this] {
                    ++gridData->items;
                    grid->insertItems({{0, 0}});
                },
                [this] { grid->reloadData(); }};
    }

protected:
    // Only the pair belonging to the factory that ran is set; the other two stay null.
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<PressTable> tableData;
    std::shared_ptr<ui::CollectionView> grid;
    std::shared_ptr<HighlightGrid> gridData;
};

TEST_F(PressHighlighterTests, ThePressedRowFollowsItsRenumberingAndLetsGoWhenItsCellLeaves) {
    // The factories are public because a test body belongs to a class derived from the fixture,
    // and C++ does not let it form a pointer to a protected member named through the base class.
    for (auto make : {&PressHighlighterTests::makeTable, &PressHighlighterTests::makeGrid}) {
        const Subject list = (this->*make)();
        // A row inserted above the pressed one: the press moves along with its row.
        const Rect row3 = list.frameOf(3);
        // The finger stays down across the insertion, so the highlight seen on row 4 afterwards is
        // the one begun on row 3.
        dispatcher->touchBegan({row3.midX(), row3.midY()});
        EXPECT_TRUE(list.isHighlighted(3)) << list.name;
        list.insertFirst();
        window->layoutIfNeeded();
        EXPECT_TRUE(list.isHighlighted(4)) << list.name;
        dispatcher->touchEnded({row3.midX(), row3.midY()});
        advance(1);
        EXPECT_FALSE(list.isHighlighted(4)) << list.name;
        // The release names the pressed row by its new number, 4, while the selection is reported
        // for row 3, at the point where the finger lifts.
        EXPECT_EQ(list.calls->calls, (std::vector<std::string>{"down 3", "up 4", "select 3"})) << list.name;

        // A reload under the finger puts the cell away, and its press with it.
        list.calls->calls.clear();
        const Rect row6 = list.frameOf(6);
        dispatcher->touchBegan({row6.midX(), row6.midY()});
        list.reload();
        // Checked before the layout pass, so the release has to come from the reload itself and
        // not from cells being laid out again.
        EXPECT_EQ(list.calls->calls, (std::vector<std::string>{"down 6", "up 6"})) << list.name;
        window->layoutIfNeeded();
        EXPECT_FALSE(list.isHighlighted(6)) << list.name << ": the cell shown again is not pressed";
        // The touch is still open although its press is gone. Ending it must not report a second
        // release.
        dispatcher->touchCancelled({row6.midX(), row6.midY()});
        advance(1);
        EXPECT_EQ(list.calls->calls, (std::vector<std::string>{"down 6", "up 6"})) << list.name << ": let go once";
        // Takes this list out of the window so that the next round's list alone receives the
        // touches.
        list.view->removeFromSuperview();
    }
}

TEST_F(PressHighlighterTests, ASwipeEndsThePressAndAnOpenRowTakesNoPress) {
    makeTable();
    const Rect row2 = table->convertRectTo(table->rectForRow({0, 2}), nullptr);
    // Starts 20 points inside the right edge and moves left in ten steps of 20 points, 0.02
    // seconds apart: 200 points in 0.2 seconds.
    dispatcher->touchBegan({row2.maxX() - 20, row2.midY()});
    EXPECT_TRUE(table->cellForRowAt({0, 2})->isHighlighted());
    for (int i = 1; i <= 10; ++i) {
        advance(0.02);
        dispatcher->touchMoved({row2.maxX() - 20 - 20 * i, row2.midY()});
    }
    EXPECT_FALSE(table->cellForRowAt({0, 2})->isHighlighted()) << "the swipe took the touch";
    // 220 is the 20 point start plus the 200 points moved, so the finger lifts where it last was.
    dispatcher->touchEnded({row2.maxX() - 220, row2.midY()});
    advance(1);
    ASSERT_EQ(table->indexPathForSwipedRow(), (IndexPath{0, 2}));

    // While a row is open, a finger on another row only closes it.
    const Rect row5 = table->convertRectTo(table->rectForRow({0, 5}), nullptr);
    dispatcher->touchBegan({row5.midX(), row5.midY()});
    EXPECT_FALSE(table->cellForRowAt({0, 5})->isHighlighted());
    dispatcher->touchEnded({row5.midX(), row5.midY()});
    advance(1);
    EXPECT_FALSE(table->indexPathForSwipedRow());
    // Covers both touches: no selection came from the swipe, and row 5 was neither pressed nor
    // selected by the touch that closed row 2.
    EXPECT_EQ(tableData->calls, (std::vector<std::string>{"down 2", "up 2"}));
}

} // namespace
