#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"

namespace {

using testsupport::ControlTestFixture;
using ui::IndexPath;
using ui::Rect;

// Thirty rows, each with two leading actions and no trailing ones.
class LeadingList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::string> ran;
    int numberOfRowsInSection(ui::TableView&, int) override { return 30; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, IndexPath path) override {
        return table.dequeueReusableCell("Row", path);
    }
    std::shared_ptr<ui::SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                            IndexPath) override {
        auto action = [this](const char* title) {
            return ui::ContextualAction::make(
                ui::ContextualActionStyle::Normal, title,
                [this](ui::ContextualAction& action, ui::View&, ui::ContextualAction::CompletionHandler done) {
                    ran.push_back(*action.title());
                    done(true);
                });
        };
        return ui::SwipeActionsConfiguration::make({action("标记"), action("归档")});
    }
};

// Whether a strip of action buttons sits in the cell.
bool holdsActionButtons(const ui::View& cell) {
    for (const auto& view : cell.subviews()) {
        for (const auto& inner : view->subviews()) {
            if (dynamic_cast<const ui::Button*>(inner.get())) return true;
        }
    }
    return false;
}

class SwipeActionsTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        window->setScreenSafeAreaInsets({});
        table = add(std::make_shared<ui::TableView>(), window->bounds());
        table->registerClass<ui::TableViewCell>("Row");
        table->setRowHeight(60);
        list = std::make_shared<LeadingList>();
        table->setDataSource(list);
        table->setDelegate(list);
        window->layoutIfNeeded();
    }
    double contentX(int row) { return table->cellForRowAt({0, row})->contentView().frame().minX(); }

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<LeadingList> list;
};

TEST_F(SwipeActionsTests, LeadingActionsOpenFromTheLeftAndARowScrolledAwayCloses) {
    constexpr double width = ui::TableView::swipeActionMinimumWidth;
    // A drag to the right opens the row: the first action at the left edge, the content pushed right.
    const Rect row4 = table->convertRectTo(table->rectForRow({0, 4}), nullptr);
    dispatcher->drag({row4.minX() + 20, row4.midY()}, {row4.minX() + 200, row4.midY()}, 10, 0.5);
    advance(1);
    ASSERT_EQ(table->indexPathForSwipedRow(), (IndexPath{0, 4}));
    auto buttons = table->swipeActionButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(static_cast<ui::Button&>(*buttons[0]).currentTitle(), "标记");
    EXPECT_DOUBLE_EQ(buttons[0]->convertRectTo(buttons[0]->bounds(), nullptr).minX(), row4.minX());
    EXPECT_DOUBLE_EQ(buttons[1]->convertRectTo(buttons[1]->bounds(), nullptr).minX(), row4.minX() + width);
    EXPECT_DOUBLE_EQ(contentX(4), 2 * width);

    // No trailing actions: that side refuses and the open row stays open.
    EXPECT_FALSE(table->revealSwipeActions({0, 4}, ui::SwipeEdge::Trailing));
    EXPECT_EQ(table->indexPathForSwipedRow(), (IndexPath{0, 4}));

    // Tapping the second button runs it and closes the row.
    ASSERT_TRUE(dispatcher->tap(*buttons[1]));
    advance(1);
    EXPECT_EQ(list->ran, std::vector<std::string>{"归档"});
    EXPECT_FALSE(table->indexPathForSwipedRow());
    EXPECT_DOUBLE_EQ(contentX(4), 0);

    // An open row whose cell scrolls out of view closes; its cell comes back plain.
    ASSERT_TRUE(table->revealSwipeActions({0, 2}, ui::SwipeEdge::Leading));
    table->setContentOffset({0, 1200});
    window->layoutIfNeeded();
    EXPECT_FALSE(table->indexPathForSwipedRow());
    EXPECT_FALSE(table->cellForRowAt({0, 2}));
    table->setContentOffset({0, 0});
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(contentX(2), 0);
    for (const auto& shown : table->visibleCells()) EXPECT_FALSE(holdsActionButtons(*shown));
}

} // namespace
