#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/ScrollWheelRouter.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/lists/TableView.h"
#include "support/ControlTestFixture.h"

// A table turned upside down (scale 1, -1) whose cells are turned back, as chat lists are drawn:
// row 0 at the bottom, the list growing upwards, every row reading upright.

namespace {

using testsupport::ControlTestFixture;
using ui::IndexPath;

const ui::AffineTransform flipped = ui::AffineTransform::makeScale(1, -1);
constexpr double rowHeight = 50;

class RowCell : public ui::TableViewCell {
public:
    RowCell(ui::TableViewCellStyle style, const std::string& identifier) : TableViewCell(style, identifier) {
        label = std::make_shared<ui::Label>();
        contentView().addSubview(label);
        label->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview().inset(4); });
    }
    std::shared_ptr<ui::Label> label;
};

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int count = 100;
    int made = 0;
    std::vector<int> selected;

    int numberOfRowsInSection(ui::TableView&, int) override { return count; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, IndexPath path) override {
        auto cell = std::static_pointer_cast<RowCell>(table.dequeueReusableCell("Row", path));
        cell->label->setText("第" + std::to_string(path.row) + "行");
        cell->setTransform(flipped);
        ++made;
        return cell;
    }
    void didSelectRowAt(ui::TableView&, IndexPath path) override { selected.push_back(path.row); }
};

class FlippedTableViewTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // The phone's unsafe strips: 47 points at the top of the screen, 34 at the bottom.
        window->setScreenSafeAreaInsets({47, 0, 34, 0});
        table = add(std::make_shared<ui::TableView>(), window->bounds());
        table->registerClass<RowCell>("Row");
        table->setRowHeight(rowHeight);
        table->setTransform(flipped);
        rows = std::make_shared<Rows>();
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->layoutIfNeeded();
    }
    // Where a row is drawn on the screen.
    ui::Rect drawn(int row) {
        window->layoutIfNeeded();
        auto cell = table->cellForRowAt({0, row});
        return cell ? cell->convertRectTo(cell->bounds(), nullptr) : ui::Rect{};
    }

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<Rows> rows;
};

} // namespace

TEST_F(FlippedTableViewTests, RowZeroRestsAtTheBottomClearOfTheScreensEdges) {
    // The screen's bottom strip lies at the list's own top, its top strip at the list's bottom.
    EXPECT_EQ(table->safeAreaInsets(), (ui::EdgeInsets{34, 0, 47, 0}));
    EXPECT_EQ(table->contentOffset().y, -34);
    EXPECT_EQ(drawn(0), (ui::Rect{0, 844 - 34 - rowHeight, 390, rowHeight}));
    EXPECT_EQ(drawn(1).maxY(), drawn(0).minY());

    // Rows read upright: the label's top is above its bottom on the screen.
    auto cell = std::static_pointer_cast<RowCell>(table->cellForRowAt({0, 0}));
    const ui::Rect label = cell->label->convertRectTo(cell->label->bounds(), nullptr);
    EXPECT_LT(cell->label->convertPointTo({0, 0}, nullptr).y, cell->label->convertPointTo({0, 1}, nullptr).y);
    EXPECT_NEAR(label.minY(), drawn(0).minY() + 4, 0.01);

    // The visible rows are those the screen shows, made from one cell each.
    const auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front().row, 0);
    EXPECT_EQ(visible.back().row, 16) << "row 16 starts 800 points up, under the screen's top";
    EXPECT_EQ(table->visibleCells().size(), visible.size());

    // At the far end the oldest row stops right below the top strip.
    table->setContentOffset(table->maximumContentOffset());
    EXPECT_EQ(drawn(99).minY(), 47);
}

TEST_F(FlippedTableViewTests, TheContentFollowsTheFingerAndTapsFindTheRowDrawnThere) {
    const ui::Rect before = drawn(5);
    // Down the screen: the list moves down with the finger and older rows come in from above.
    dispatcher->drag({195, 300}, {195, 600}, 10, 0.5);
    EXPECT_NEAR(drawn(5).minY(), before.minY() + 300, 0.5);
    EXPECT_NEAR(table->contentOffset().y, -34 + 300, 0.5);
    EXPECT_GT(table->indexPathsForVisibleRows().front().row, 0);
    clock->advance(5);

    const ui::Rect row = drawn(12);
    ASSERT_FALSE(row.isEmpty());
    dispatcher->tap({row.midX(), row.midY()});
    EXPECT_EQ(rows->selected, (std::vector<int>{12}));

    // Reused cells keep the flip their data source gives them; a few serve the whole list.
    const int madeBefore = rows->made;
    for (double y = 0; y < table->maximumContentOffset().y; y += 400) {
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
    }
    EXPECT_GT(rows->made, madeBefore);
    EXPECT_LE(table->visibleCells().size(), 19u);
    for (const auto& cell : table->visibleCells()) EXPECT_EQ(cell->transform(), flipped);
}

TEST_F(FlippedTableViewTests, AKeyboardInsetKeepsRowZeroAboveTheKeyboard) {
    const double keyboard = 302;
    table->setContentInset({keyboard, 0, keyboard, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(table->contentOffset().y, -34 - keyboard) << "resting at the newest row, it stays there";
    EXPECT_EQ(drawn(0).maxY(), 844 - 34 - keyboard);
    table->setContentInset({});
    EXPECT_EQ(drawn(0).maxY(), 844 - 34);
}

TEST_F(FlippedTableViewTests, FlingingDownTheScreenPutsTheKeyboardAway) {
    auto field = add(std::make_shared<ui::TextField>(), {0, 0, 10, 10});
    table->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::Interactive);
    table->setContentOffset({0, 800});

    struct Case {
        const char* name;
        ui::Point from, to;
        bool dismissed;
    };
    const Case cases[] = {
        {"a fast move up the screen", {195, 450}, {195, 150}, false},
        {"a fast move down the screen", {195, 150}, {195, 450}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(field->becomeFirstResponder());
        clock->advance(1);
        dispatcher->drag(c.from, c.to, 5, 0.05);
        clock->advance(1);
        EXPECT_EQ(!field->isFirstResponder(), c.dismissed);
    }
}

TEST_F(FlippedTableViewTests, TheWheelMovesTheListAlongTheScreen) {
    ui::ScrollWheelRouter wheel(*window);
    const ui::Rect before = drawn(3);
    // Scrolling towards the top of the screen brings older rows down into view.
    wheel.scroll({195, 400}, {0, -120});
    EXPECT_EQ(table->contentOffset().y, -34 + 120);
    EXPECT_EQ(drawn(3).minY(), before.minY() + 120);
    // And back towards the newest row, which stops at the bottom.
    wheel.scroll({195, 400}, {0, 500});
    EXPECT_EQ(table->contentOffset().y, -34);
}
