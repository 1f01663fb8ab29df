/*
 * Checks a table view against a scripted list of strings: which cells it makes, reuses and shows,
 * how it measures and places rows, and how it answers taps, swipes, edits and animations. A test
 * sets up the table, calls show to connect the list and lay out, then changes the list's sections
 * before telling the table about it. That order matters, because the table compares the change it
 * is told of with the counts the list gives. Static counters in the test cell reveal how many
 * cells were built or reused, and are reset for each test. Animated results need the clock
 * advanced before they are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"

namespace {

using testsupport::ControlTestFixture;
using ui::IndexPath;
using ui::Rect;

// A cell with one wrapping label laid out by constraints, counting how it is made and reused.
class CountingCell : public ui::TableViewCell {
public:
    // Static because the table builds the cells itself. Cells that a test builds directly are
    // counted too.
    static inline int made = 0;
    static inline int reused = 0;
    CountingCell(ui::TableViewCellStyle style, const std::string& identifier) : TableViewCell(style, identifier) {
        ++made;
        label = std::make_shared<ui::Label>();
        // Zero lifts the limit on lines, so the label wraps as far as its text needs.
        label->setNumberOfLines(0);
        contentView().addSubview(label);
        // Pinning all four edges makes the text drive the row's height: whatever the label needs,
        // plus 10 above and 10 below.
        label->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview().inset(10); });
    }
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++reused;
        // Emptied so that a reused cell which was never refilled shows nothing, instead of the
        // text of its former row.
        label->setText("");
    }
    std::shared_ptr<ui::Label> label;
};

// Rows of text in sections; the test changes `sections` and tells the table.
class TextList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Starts as one section without rows, not as no sections at all.
    std::vector<std::vector<std::string>> sections{{}};
    std::vector<std::string> headers;
    // One entry for each cell the table requests. Tests use its length to prove that rows were not
    // asked for needlessly.
    std::vector<IndexPath> asked;
    std::vector<IndexPath> selections;
    std::vector<IndexPath> displayed;
    // While empty, the base delegate's answer is used, so row heights come from the table's own
    // settings or from measuring.
    std::function<double(IndexPath)> height;
    bool editable = false;
    std::vector<IndexPath> committed;

    int numberOfSections(ui::TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override {
        return static_cast<int>(sections.at(section).size());
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, IndexPath path) override {
        asked.push_back(path);
        // The static cast relies on "Text" being registered for CountingCell; a table that
        // registers another class under that name would break it.
        auto cell = std::static_pointer_cast<CountingCell>(table.dequeueReusableCell("Text", path));
        // The checked lookups throw if the table asks for a section or row that the list does not
        // have, so a stale path shows up at once.
        cell->label->setText(sections.at(path.section).at(path.row));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override {
        // Sections beyond the end of the titles simply have no header.
        if (section < static_cast<int>(headers.size())) return headers[section];
        return std::nullopt;
    }
    bool canEditRowAt(ui::TableView&, IndexPath) override { return editable; }
    // The row leaves the list first and the table is told afterwards, so the table finds the new
    // count when it checks the deletion.
    void commit(ui::TableView& table, ui::TableViewCellEditingStyle, IndexPath path) override {
        committed.push_back(path);
        sections[path.section].erase(sections[path.section].begin() + path.row);
        table.deleteRows({path}, ui::TableViewRowAnimation::Automatic);
    }
    double heightForRowAt(ui::TableView& table, IndexPath path) override {
        return height ? height(path) : ui::TableViewDelegate::heightForRowAt(table, path);
    }
    void didSelectRowAt(ui::TableView&, IndexPath path) override { selections.push_back(path); }
    void willDisplay(ui::TableView&, ui::TableViewCell&, IndexPath path) override { displayed.push_back(path); }
};

std::string textOf(const std::shared_ptr<ui::TableViewCell>& cell) {
    // A null cell or one of another class gives a marker text, so a missing cell fails as a
    // readable mismatch and not as a crash.
    auto counting = std::dynamic_pointer_cast<CountingCell>(cell);
    return counting ? counting->label->text() : std::string("<none>");
}

class TableViewTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // The counters are static and outlive a test, so they have to start again from zero here.
        CountingCell::made = CountingCell::reused = 0;
        window->setScreenSafeAreaInsets({});
        table = add(std::make_shared<ui::TableView>(), window->bounds());
        table->registerClass<CountingCell>("Text");
        list = std::make_shared<TextList>();
    }
    // The list is connected here and not in the set-up, so a test can choose row heights, headers
    // and views before the table reads any data.
    void show(std::vector<std::vector<std::string>> sections) {
        list->sections = std::move(sections);
        table->setDataSource(list);
        table->setDelegate(list);
        window->layoutIfNeeded();
    }
    static std::vector<std::string> rows(int count, const std::string& prefix = "row ") {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }
    // How many cells the table holds, shown or waiting.
    int liveCells() const {
        // Counts hidden cells waiting for reuse along with the shown ones, and passes over
        // subviews that are not cells, such as headers.
        return static_cast<int>(std::count_if(table->subviews().begin(), table->subviews().end(), [](const auto& v) {
            return dynamic_cast<ui::TableViewCell*>(v.get()) != nullptr;
        }));
    }

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<TextList> list;
};

TEST_F(TableViewTests, AHundredThousandRowsKeepAboutAScreenfulOfCells) {
    table->setRowHeight(44);
    show({rows(100000)});
    EXPECT_EQ(table->contentSize().height, 100000 * 44);
    // 844 / 44 is about 19.2, so 20 rows fill the screen. One more can show when the offset cuts a
    // row at both ends, which makes 21.
    const int screenful = static_cast<int>(std::ceil(844.0 / 44)) + 1;
    EXPECT_LE(static_cast<int>(table->visibleCells().size()), screenful);

    // Screen by screen in jumps of 25 screens, down the whole list; then to the end and back.
    int maxLive = 0;
    for (int screen = 1; screen <= 200; ++screen) {
        // With 25 screens between stops no row stays in view, so each stop has to replace all of
        // its rows. The last stop, 4,220,000, is still inside the 4,400,000 points of content.
        table->setContentOffset({0, screen * 25 * 844.0});
        window->layoutIfNeeded();
        maxLive = std::max(maxLive, liveCells());
        // The text check runs at every fiftieth stop only, which keeps the long loop short.
        if (screen % 50 == 0) {
            // Every shown cell shows its own row.
            for (const IndexPath& path : table->indexPathsForVisibleRows()) {
                EXPECT_EQ(textOf(table->cellForRowAt(path)), "row " + std::to_string(path.row));
            }
        }
    }
    table->scrollToRow({0, 99999}, ui::TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(textOf(table->cellForRowAt({0, 99999})), "row 99999");
    // The bottom of the last row meets the bottom of the view: 4,400,000 - 844 = 4,399,156.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 100000 * 44 - 844);
    table->scrollToRow({0, 50000}, ui::TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 50000}));

    // Two screenfuls, 42 cells, leave room for the outgoing rows and the incoming ones to exist
    // side by side. The number must not grow with the distance scrolled.
    EXPECT_LE(maxLive, 2 * screenful);
    EXPECT_LE(CountingCell::made, 2 * screenful);
    EXPECT_GT(CountingCell::reused, 100 * screenful) << "rows coming in reuse the cells of rows going out";
    // The data source was only asked for rows that were shown.
    EXPECT_LT(list->asked.size(), 300u * screenful);
    // Each requested cell is announced for display exactly once, so no cell is fetched and then
    // left unused.
    EXPECT_EQ(list->displayed.size(), list->asked.size());
}

// A table shown whole inside a page that scrolls it: one layout gives it the height of all its
// rows, each measured for the width the page gives it, and a cell in place for every row. Rows
// added, or another width, and the next layout does it again; a short list keeps the page's least
// height. Nothing here asks the table (its queries lay out first): what one layout left is read.
TEST_F(TableViewTests, ShownWholeInAPageItTakesItsRowsHeightInOneLayout) {
    // The page scrolls and the table does not: scrolling is turned off below, and the table is
    // asked to show all its rows.
    auto page = add(std::make_shared<ui::ScrollView>(), window->bounds());
    auto content = std::make_shared<ui::View>();
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    page->addSubview(content);
    auto whole = std::make_shared<ui::TableView>();
    whole->registerClass<CountingCell>("Text");
    whole->setScrollEnabled(false);
    whole->setShowsAllRows(true);
    // The estimate of 44 is wrong for the wrapped rows on purpose to the test: a table that kept
    // it would fail the height checks below.
    whole->setEstimatedRowHeight(44);
    whole->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(whole);
    constexpr double above = 50, below = 20, least = 100;
    // Pinning the content to the content guide gives the page its scrollable size, while the width
    // comes from the frame guide, so rows wrap at the visible width. The table's height has only a
    // lower limit here and must otherwise come from its rows.
    ui::LayoutConstraint::activate({
        content->topAnchor().constraintEqualTo(page->contentLayoutGuide().topAnchor()),
        content->leadingAnchor().constraintEqualTo(page->contentLayoutGuide().leadingAnchor()),
        content->trailingAnchor().constraintEqualTo(page->contentLayoutGuide().trailingAnchor()),
        content->bottomAnchor().constraintEqualTo(page->contentLayoutGuide().bottomAnchor()),
        content->widthAnchor().constraintEqualTo(page->frameLayoutGuide().widthAnchor()),
        whole->topAnchor().constraintEqualTo(content->topAnchor(), above),
        whole->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        whole->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        whole->bottomAnchor().constraintEqualTo(content->bottomAnchor(), -below),
        whole->heightAnchor().constraintGreaterThanOrEqualToConstant(least),
    });
    // What a row of that text measures at that width, by a cell of its own.
    const auto heightOf = [](const std::string& text, double width) {
        // A separate cell gives the expected height without asking the table. It raises the
        // counter of made cells, which this test does not read.
        CountingCell cell(ui::TableViewCellStyle::Default, "Text");
        cell.label->setText(text);
        return cell.fittingHeight(width);
    };
    // The cells in the table's subviews that show a row, by their text.
    const auto shownRows = [&] {
        std::vector<std::pair<std::string, Rect>> shown;
        for (const auto& view : whole->subviews()) {
            auto* cell = dynamic_cast<CountingCell*>(view.get());
            // Hidden cells are waiting for reuse and stand for no row.
            if (cell && !cell->isHidden()) shown.emplace_back(cell->label->text(), cell->frame());
        }
        // The order of subviews says nothing about the order of rows, so the cells are sorted by
        // their top edge.
        std::ranges::sort(shown, [](const auto& a, const auto& b) { return a.second.minY() < b.second.minY(); });
        return shown;
    };
    const auto expectWhole = [&](const std::vector<std::string>& texts, double width) {
        // Adds up the rows one after another, so each expected top is the sum of the heights above
        // it.
        double top = 0;
        std::vector<std::pair<std::string, Rect>> expected;
        for (const std::string& text : texts) {
            const double height = heightOf(text, width);
            expected.emplace_back(text, Rect{0, top, width, height});
            top += height;
        }
        // Frames come out of the solver to a millionth of a point.
        constexpr double solved = 1e-5;
        // The frame obeys the least height of 100, while the content size below stays the plain
        // sum of the rows.
        EXPECT_NEAR(whole->frame().height(), std::max(top, least), solved);
        EXPECT_NEAR(whole->contentSize().height, top, solved);
        // The page's content is the table plus the 50 points above it and the 20 below.
        EXPECT_NEAR(page->contentSize().height, above + std::max(top, least) + below, solved);
        const auto shown = shownRows();
        // A wrong count would make the loop below read past the end. The assertion leaves only
        // this lambda, so the steps after it in the test still run.
        ASSERT_EQ(shown.size(), expected.size()) << "a cell for every row";
        for (std::size_t row = 0; row < shown.size(); ++row) {
            EXPECT_EQ(shown[row].first, expected[row].first);
            EXPECT_NEAR(shown[row].second.minY(), expected[row].second.minY(), solved) << expected[row].first;
            EXPECT_NEAR(shown[row].second.height(), expected[row].second.height(), solved) << expected[row].first;
            EXPECT_NEAR(shown[row].second.width(), width, solved);
        }
    };

    const std::string longText(300, 'x');
    // Mixes one line, several lines and Chinese text, so that equal heights for all the rows
    // cannot pass.
    list->sections = {{"short", longText, "中文内容的一行", longText + longText}};
    whole->setDataSource(list);
    whole->setDelegate(list);
    window->layoutIfNeeded();
    {
        // The trace names the step in any failure inside the helper, and the braces end it before
        // the next step.
        SCOPED_TRACE("first layout");
        expectWhole(list->sections[0], 390);
    }

    list->sections[0].push_back(longText + "y");
    // The table does not watch the list, so it has to be told before the layout can take in the
    // new row.
    whole->reloadData();
    window->layoutIfNeeded();
    {
        SCOPED_TRACE("a row added");
        expectWhole(list->sections[0], 390);
    }

    // The page scrolled until the table's top lies far above the screen's (and its safe area): the
    // rows stay where they are in the table, every one with its cell, however the table lays out.
    page->setContentOffset({0, 2000});
    list->sections[0].push_back("中文内容的又一行");
    whole->reloadData();
    window->layoutIfNeeded();
    {
        SCOPED_TRACE("scrolled past its top");
        // Only the page has moved. A table that took over some of that movement would shift its
        // rows within its own frame.
        EXPECT_EQ(whole->contentOffset().y, 0) << "the table's own offset moved";
        expectWhole(list->sections[0], 390);
    }
    page->setContentOffset({0, 0});

    page->setFrame({0, 0, 300, 844});
    // No reload comes before this one: the narrower page alone has to make the table measure its
    // rows again at 300 points.
    window->layoutIfNeeded();
    {
        SCOPED_TRACE("narrower");
        expectWhole(list->sections[0], 300);
    }

    // A single short row lets the least height come into play: the table's frame is then held at
    // 100 if the row measures less.
    list->sections = {{"one"}};
    whole->reloadData();
    window->layoutIfNeeded();
    {
        SCOPED_TRACE("short");
        expectWhole(list->sections[0], 300);
    }
}

TEST_F(TableViewTests, AutomaticRowsTakeTheHeightOfTheirWrappingText) {
    // The estimate differs from what the texts need, so heights that still come from it would show
    // up below.
    table->setEstimatedRowHeight(60);
    const std::string longText(600, 'x');
    show({{"short", longText, "中文内容的一行", longText + longText}});
    std::vector<double> heights;
    for (int row = 0; row < 4; ++row) {
        const Rect rect = table->rectForRow({0, row});
        heights.push_back(rect.height());
        auto cell = std::static_pointer_cast<CountingCell>(table->cellForRowAt({0, row}));
        // The table has cells only for rows in view, so all four have to fit on the screen for the
        // test to go on.
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame(), rect);
        // The label gets the row less its insets and its text fits.
        EXPECT_DOUBLE_EQ(cell->label->frame().size.height, rect.height() - 20) << row;
        EXPECT_FALSE(cell->label->isTruncated()) << row;
    }
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[3]);
    // Both texts take one line, but Latin and Chinese glyphs may give lines of slightly different
    // height.
    EXPECT_NEAR(heights[0], heights[2], 8);
    // With each row measured, the content height is the exact sum and holds no estimate any more.
    EXPECT_DOUBLE_EQ(table->contentSize().height, heights[0] + heights[1] + heights[2] + heights[3]);

    // A fixed height from the delegate wins over the content.
    list->height = [](IndexPath) { return 50.0; };
    // The heights already measured stay until a reload makes the table ask the delegate.
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(table->rectForRow({0, 1}).height(), 50);
    EXPECT_DOUBLE_EQ(table->contentSize().height, 200);
}

TEST_F(TableViewTests, EstimatedRowsAboveTheViewDoNotMoveWhatIsShown) {
    // Three hundred characters need several lines, so the true heights are well above this
    // estimate and each row measured later changes the total above the view.
    table->setEstimatedRowHeight(30);
    show({rows(200, std::string(300, 'y'))});
    table->scrollToRow({0, 150}, ui::TableViewScrollPosition::Top, false);
    window->layoutIfNeeded();
    const IndexPath first = table->indexPathsForVisibleRows().front();
    // Taken in window coordinates, since the row's place inside the table shifts as rows above it
    // are measured.
    const double onScreen = table->convertRectTo(table->rectForRow(first), nullptr).origin.y;
    // Scrolling up a little brings rows above into view; they get measured taller than their
    // estimate, and the row that was shown stays where it was on screen, less the scroll.
    table->setContentOffset({0, table->contentOffset().y - 20});
    window->layoutIfNeeded();
    // Moving the offset back by 20 lowers the row by 20 on screen. Without a correction of the
    // offset, the extra height of each newly measured row above would push it further down.
    EXPECT_NEAR(table->convertRectTo(table->rectForRow(first), nullptr).origin.y, onScreen + 20, 0.5);
}

// A delegate may ask the table about its rows while it gives their heights: the table answers
// with the new counts, and reads the data once.
TEST_F(TableViewTests, ADelegateAskingForCountsWhileGivingHeightsSeesTheNewOnes) {
    std::vector<int> counts;
    list->height = [&](IndexPath) {
        // This calls back into the table while it is still collecting heights, which is the
        // situation under test.
        counts.push_back(table->numberOfRows(0));
        return 44.0;
    };
    show({rows(3)});
    // Drops the entries from the first load, so only the reload is judged.
    counts.clear();
    list->sections = {rows(5)};
    table->reloadData();
    window->layoutIfNeeded();
    // Five entries, each with the value 5: one height request for each row, and each of them
    // already sees the new count instead of the old 3.
    EXPECT_EQ(counts, std::vector<int>(5, 5));
    EXPECT_EQ(table->visibleCells().size(), 5u);
}

TEST_F(TableViewTests, BuiltInStylesPlaceTheirLabelsAndAccessories) {
    struct Case {
        const char* name;
        ui::TableViewCellStyle style;
        bool hasDetail;
        std::function<void(ui::Label&, ui::Label&)> check;
    } cases[] = {
        {"default", ui::TableViewCellStyle::Default, false, nullptr},
        {"subtitle: detail below the text", ui::TableViewCellStyle::Subtitle, true,
         [](ui::Label& text, ui::Label& detail) {
             EXPECT_GE(detail.frame().minY(), text.frame().maxY() - 0.01);
             EXPECT_EQ(detail.frame().minX(), text.frame().minX());
         }},
        {"value1: detail on the right", ui::TableViewCellStyle::Value1, true,
         [](ui::Label& text, ui::Label& detail) {
             EXPECT_GE(detail.frame().minX(), text.frame().maxX());
             EXPECT_EQ(detail.textAlignment(), ui::TextAlignment::Right);
         }},
    };
    for (const auto& c : cases) {
        // Built without a table, so the layout shown is the cell's own.
        auto cell = std::make_shared<ui::TableViewCell>(c.style, "Std");
        cell->setFrame({0, 0, 390, 60});
        cell->textLabel()->setText("标题");
        EXPECT_EQ(cell->detailTextLabel() != nullptr, c.hasDetail) << c.name;
        // The default style has no detail label, which is also why its case carries no check.
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText("详情");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        window->addSubview(cell);
        window->layoutIfNeeded();
        EXPECT_LT(cell->contentView().frame().width(), 390) << c.name << ": the accessory takes its room";
        // The label's frame and the content view's frame belong to different parents, but both
        // start from the cell's left side, so this keeps the text clear of the accessory.
        EXPECT_LE(cell->textLabel()->frame().maxX(), cell->contentView().frame().maxX()) << c.name;
        if (c.check) c.check(*cell->textLabel(), *cell->detailTextLabel());
        // Short texts must not make a row lower than the default height.
        EXPECT_GE(cell->fittingHeight(390), ui::TableViewCell::defaultHeight) << c.name;
        cell->removeFromSuperview();
    }
}

TEST_F(TableViewTests, SectionsHeadersAndTableViewsStackInOrder) {
    table->setRowHeight(40);
    list->headers = {"第一组", "第二组"};
    // The width of 10 is wrong on purpose of the check below: the table keeps a header view's
    // height and stretches it to its own 390.
    auto header = std::make_shared<ui::View>(Rect{0, 0, 10, 100});
    auto footer = std::make_shared<ui::View>(Rect{0, 0, 10, 30});
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    show({rows(3), rows(2)});
    struct Case {
        IndexPath path;
        double top;
    } cases[] = {
        {{0, 0}, 100 + 28}, {{0, 2}, 100 + 28 + 80}, {{1, 0}, 100 + 28 + 120 + 28}, {{1, 1}, 100 + 28 + 120 + 28 + 40}};
    // Row 1 of section 1 lies below the table header (100), the first section header (28), three
    // rows (120), the second section header (28) and one row (40), which puts its top at 316.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(table->rectForRow(c.path).minY(), c.top) << c.path.section << "," << c.path.row;
    // The parts add up to 100 + 56 + 200 + 30 = 386, with the table footer starting at 356.
    EXPECT_DOUBLE_EQ(table->contentSize().height, 100 + 2 * 28 + 5 * 40 + 30);
    EXPECT_EQ(header->frame(), Rect(0, 0, 390, 100));
    EXPECT_DOUBLE_EQ(footer->frame().minY(), 100 + 2 * 28 + 5 * 40);
    auto title = table->headerViewForSection(1);
    ASSERT_TRUE(title);
    ASSERT_FALSE(title->subviews().empty());
    EXPECT_EQ(static_cast<ui::Label&>(*title->subviews().front()).text(), "第二组");

    // Plain tables keep the current section's header pinned at the top while its rows pass.
    table->setContentOffset({0, 150});
    window->layoutIfNeeded();
    // The header's own place is at 100. Its section runs to 248, so at offset 150 the section is
    // still passing and its header is held at the top of the view.
    EXPECT_DOUBLE_EQ(table->headerViewForSection(0)->frame().minY(), 150);

    // Separators follow the table's style, colour and insets.
    table->setSeparatorColor(ui::Color::systemRed());
    table->setSeparatorInset({0, 30, 0, 0});
    window->layoutIfNeeded();
    auto cell = table->cellForRowAt({1, 0});
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->separatorView().isHidden());
    EXPECT_EQ(cell->separatorView().backgroundColor(), ui::Color::systemRed());
    EXPECT_DOUBLE_EQ(cell->separatorView().frame().minX(), 30);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    window->layoutIfNeeded();
    // The cell fetched earlier is checked again, so the new style has to reach cells already on
    // screen without a reload.
    EXPECT_TRUE(cell->separatorView().isHidden());
}

TEST_F(TableViewTests, GroupedStylesInsetRowsAndDropTheLastSeparator) {
    struct Case {
        const char* name;
        ui::TableViewStyle style;
        double x, width, header;
    } cases[] = {
        {"plain", ui::TableViewStyle::Plain, 0, 390, 28},
        {"grouped", ui::TableViewStyle::Grouped, 0, 390, 38},
        {"inset grouped", ui::TableViewStyle::InsetGrouped, 16, 358, 38},
    };
    for (const auto& c : cases) {
        // The style is given when a table is constructed, so each case replaces the fixture's
        // table and has to register and set it up anew.
        table->removeFromSuperview();
        table = add(std::make_shared<ui::TableView>(c.style), window->bounds());
        table->registerClass<CountingCell>("Text");
        table->setRowHeight(44);
        auto background = std::make_shared<ui::View>();
        table->setBackgroundView(background);
        list->headers = {"设置"};
        show({rows(3)});
        // The inset style takes 16 points from each side, 390 - 32 = 358, and the first row starts
        // right below the section header.
        EXPECT_EQ(table->rectForRow({0, 0}), Rect(c.x, c.header, c.width, 44)) << c.name;
        // Row 2 is the last of its section. The plain style keeps its separator, while the two
        // grouped styles drop it there and keep it between rows.
        EXPECT_EQ(table->cellForRowAt({0, 2})->separatorView().isHidden(), c.style != ui::TableViewStyle::Plain)
            << c.name;
        EXPECT_FALSE(table->cellForRowAt({0, 1})->separatorView().isHidden()) << c.name;
        table->setContentOffset({0, -30});
        window->layoutIfNeeded();
        // The frame is in the table's scrolled coordinates, so following the offset to -30 is what
        // keeps the background still on screen.
        EXPECT_EQ(background->frame(), Rect(0, -30, 390, 844)) << c.name << ": the background stays put";
        // The first subview is drawn first, which puts the background behind the rows and headers.
        EXPECT_EQ(table->subviews().front(), background) << c.name;
    }
}

TEST_F(TableViewTests, UnderTheStatusBarRowsStartBelowItAndEndAboveTheHomeIndicator) {
    // Replaces the empty insets of the set-up before any data is loaded, so the first layout
    // already sees them.
    window->setScreenSafeAreaInsets({47, 0, 34, 0});
    table->setRowHeight(44);
    show({rows(40)});
    // The resting offset is minus the top inset, so the first row appears 47 points down the
    // window.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, -47);
    EXPECT_DOUBLE_EQ(table->cellForRowAt({0, 0})->convertRectTo(table->cellForRowAt({0, 0})->bounds(), nullptr).minY(),
                     47);
    table->scrollToRow({0, 39}, ui::TableViewScrollPosition::Bottom, false);
    // The last row must clear the bottom inset too: 40 * 44 = 1760, plus 34, less 844, gives 950.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 40 * 44 + 34 - 844);
    table->scrollToRow({0, 0}, ui::TableViewScrollPosition::Top, false);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, -47);
}

TEST_F(TableViewTests, SelectionStylesShowOrHideTheSelectedLook) {
    struct Case {
        ui::TableViewCellSelectionStyle style;
        bool shows;
    } cases[] = {{ui::TableViewCellSelectionStyle::Default, true},
                 {ui::TableViewCellSelectionStyle::Gray, true},
                 {ui::TableViewCellSelectionStyle::None, false}};
    for (const auto& c : cases) {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->setSelectionStyle(c.style);
        cell->setSelected(true);
        auto look = cell->selectedBackgroundView();
        // The look can be absent in two ways, not added to the cell or added but hidden, and both
        // count as not shown.
        EXPECT_EQ(look->superview() == cell.get() && !look->isHidden(), c.shows);
        cell->setSelected(false, true);
        // The deselection is animated, so the look may stay until the clock has passed the fade.
        advance(1);
        EXPECT_TRUE(look->superview() != cell.get() || look->isHidden()) << "faded out after deselection";
    }
}

TEST_F(TableViewTests, TappingSelectsAndDeselectingClearsTheSelection) {
    table->setRowHeight(50);
    show({rows(30)});
    ASSERT_TRUE(dispatcher->tap(*table->cellForRowAt({0, 3})));
    EXPECT_EQ(list->selections, std::vector<IndexPath>{(IndexPath{0, 3})});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table->cellForRowAt({0, 3})->isSelected());

    table->deselectRow({0, 3}, true);
    // The selection is cleared at once although the fade is still running; only the look waits for
    // the clock.
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAt({0, 3})->isSelected());
    advance(1);

    // A drag scrolls and selects nothing; a button in a row gets its tap, the row does not.
    dispatcher->drag({200, 500}, {200, 300});
    // Lets the glide run out, so it cannot carry on after the offset is set back below.
    advance(3);
    EXPECT_EQ(list->selections.size(), 1u);
    // A tap on a list that is still moving only stops it.
    table->setContentOffset({0, 0});
    dispatcher->drag({200, 600}, {200, 300}, 10, 0.1);
    // Without this the tap below could land on a list at rest, where it would select a row.
    ASSERT_TRUE(table->isDecelerating());
    dispatcher->tap({200, 400});
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_EQ(list->selections.size(), 1u);
    // The list stopped at an offset the test does not know, so the row is picked from those in
    // view. The third one is clear of the top edge.
    auto cell = table->cellForRowAt(table->indexPathsForVisibleRows()[2]);
    auto button = std::make_shared<ui::Button>();
    int pressed = 0;
    button->addAction([&](ui::Control&) { ++pressed; }, ui::ControlEvent::TouchUpInside);
    button->setFrame({300, 5, 60, 40});
    cell->contentView().addSubview(button);
    ASSERT_TRUE(dispatcher->tap(*button));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(list->selections.size(), 1u);
    // Taken out again, because the cell goes back into use for other rows.
    button->removeFromSuperview();

    table->setAllowsSelection(false);
    // With selection turned off, a tap made from code is refused as well.
    EXPECT_FALSE(table->tapRow({0, 5}));
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTests, SwipeActionsRevealRunAndClose) {
    table->setRowHeight(60);
    show({rows(10)});
    // Both handlers only write down their title and row. The rows themselves stay, so the row
    // numbers below hold for the whole test.
    struct Actions : TextList {
        std::vector<std::pair<std::string, IndexPath>> ran;
        std::shared_ptr<ui::SwipeActionsConfiguration>
        trailingSwipeActionsConfigurationForRowAt(ui::TableView&, IndexPath path) override {
            // The last row offers no configuration, which gives the test a row that cannot be
            // swiped open.
            if (path.row == 9) return nullptr;
            auto remove = ui::ContextualAction::make(
                ui::ContextualActionStyle::Destructive, "移除",
                [this, path](ui::ContextualAction& action, ui::View&, ui::ContextualAction::CompletionHandler done) {
                    ran.emplace_back(*action.title(), path);
                    done(true);
                });
            auto pin = ui::ContextualAction::make(
                ui::ContextualActionStyle::Normal, "置顶",
                [this, path](ui::ContextualAction& action, ui::View&, ui::ContextualAction::CompletionHandler done) {
                    ran.emplace_back(*action.title(), path);
                    // Reports failure where the other action reports success; the row is expected
                    // to close after either.
                    done(false);
                });
            return ui::SwipeActionsConfiguration::make({remove, pin});
        }
    };
    // Kept under its own type to read what ran, while the fixture's list points to the same object
    // for the table.
    auto actions = std::make_shared<Actions>();
    actions->sections = {rows(10)};
    list = actions;
    table->setDataSource(list);
    table->setDelegate(list);
    window->layoutIfNeeded();

    // A drag to the left across row 2 opens it: the destructive action at the edge, in red.
    const Rect row2 = table->convertRectTo(table->rectForRow({0, 2}), nullptr);
    // A pull of 200 points opens the row without running anything; the much longer swipe further
    // down has another meaning.
    dispatcher->drag({row2.maxX() - 20, row2.midY()}, {row2.maxX() - 220, row2.midY()}, 10, 0.5);
    advance(1);
    ASSERT_EQ(table->indexPathForSwipedRow(), (IndexPath{0, 2}));
    auto buttons = table->swipeActionButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(static_cast<ui::Button&>(*buttons[0]).currentTitle(), "移除");
    EXPECT_EQ(buttons[0]->backgroundColor(), ui::Color::systemRed());
    // The buttons are counted from the edge inwards, so the first action stands furthest to the
    // right.
    EXPECT_GT(buttons[0]->convertRectTo(buttons[0]->bounds(), nullptr).minX(),
              buttons[1]->convertRectTo(buttons[1]->bounds(), nullptr).minX());
    // The content moves left by the width of two buttons to make room for them.
    EXPECT_DOUBLE_EQ(table->cellForRowAt({0, 2})->contentView().frame().minX(),
                     -2 * ui::TableView::swipeActionMinimumWidth);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0) << "a sideways drag does not scroll";

    // Tapping a button runs its action for that row and closes the row.
    ASSERT_TRUE(dispatcher->tap(*buttons[1]));
    advance(1);
    EXPECT_EQ(actions->ran, (std::vector<std::pair<std::string, IndexPath>>{{"置顶", {0, 2}}}));
    EXPECT_FALSE(table->indexPathForSwipedRow());
    EXPECT_DOUBLE_EQ(table->cellForRowAt({0, 2})->contentView().frame().minX(), 0);

    // From code, as the screen harness does; a row without actions and an unknown title refuse.
    EXPECT_TRUE(table->performSwipeAction({0, 4}, "移除"));
    // None of the three refusals may run a handler, which is why the last entry below still
    // belongs to row 4.
    EXPECT_FALSE(table->performSwipeAction({0, 9}, "移除"));
    EXPECT_FALSE(table->performSwipeAction({0, 5}, "删除"));
    EXPECT_FALSE(table->performSwipeAction({0, 50}, "移除"));
    advance(1);
    EXPECT_EQ(actions->ran.back(), (std::pair<std::string, IndexPath>{"移除", {0, 4}}));

    // A swipe across most of the row runs the first action; a tap elsewhere closes an open row.
    const Rect row6 = table->convertRectTo(table->rectForRow({0, 6}), nullptr);
    // The finger travels from 385 to 10, nearly the whole 390 points, and the first action runs
    // without a tap on its button.
    dispatcher->drag({row6.maxX() - 5, row6.midY()}, {10, row6.midY()}, 10, 0.5);
    advance(1);
    EXPECT_EQ(actions->ran.back(), (std::pair<std::string, IndexPath>{"移除", {0, 6}}));
    EXPECT_TRUE(table->revealSwipeActions({0, 1}));
    dispatcher->tap({50, table->convertRectTo(table->rectForRow({0, 7}), nullptr).midY()});
    advance(1);
    EXPECT_FALSE(table->indexPathForSwipedRow());
    // While a row is open, a tap on another one is used up by closing it and must not select.
    EXPECT_TRUE(list->selections.empty()) << "the tap only closed the row";
}

TEST_F(TableViewTests, EditableRowsOfferDeleteWhichCommits) {
    table->setRowHeight(44);
    list->editable = true;
    show({{"a", "b", "c", "d"}});
    // Row 3 lies below the one about to be deleted, so its number has to change while it stays
    // selected.
    table->selectRow(IndexPath{0, 3}, false, ui::TableViewScrollPosition::None);
    // The list offers no swipe actions of its own: this title comes from the table because the row
    // may be edited, and running it leads to the list's commit.
    EXPECT_TRUE(table->performSwipeAction({0, 1}, "Delete"));
    advance(1);
    EXPECT_EQ(list->committed, std::vector<IndexPath>{(IndexPath{0, 1})});
    EXPECT_EQ(table->numberOfRows(0), 3);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2})) << "the selection moved up with its row";
    std::vector<std::string> shown;
    for (const auto& cell : table->visibleCells()) shown.push_back(textOf(cell));
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "c", "d"}));

    // No reload follows, so the table has to ask about editing each time a row is opened.
    list->editable = false;
    EXPECT_FALSE(table->revealSwipeActions({0, 0}));
}

TEST_F(TableViewTests, InsertReloadAndDeleteKeepCellsAndSelectionInStep) {
    table->setRowHeight(44);
    show({{"a", "b", "c"}});
    table->selectRow(IndexPath{0, 1}, false, ui::TableViewScrollPosition::None);
    // Held to compare by identity later, since a new cell with the same text would look alike.
    auto cellB = table->cellForRowAt({0, 1});

    list->sections[0].insert(list->sections[0].begin(), {"x", "y"});
    // The inserted paths count in the new list. With two rows put in front, "b" goes from row 1 to
    // row 3.
    table->insertRows({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_EQ(table->cellForRowAt({0, 3}), cellB) << "a row that only moved keeps its cell";
    advance(1);
    std::vector<std::string> shown;
    for (const auto& cell : table->visibleCells()) shown.push_back(textOf(cell));
    EXPECT_EQ(shown, (std::vector<std::string>{"x", "y", "a", "b", "c"}));
    EXPECT_DOUBLE_EQ(table->contentSize().height, 5 * 44);

    list->sections[0][4] = "c2";
    // Counted from here, because the inserts have already made requests of their own.
    const auto askedBefore = list->asked.size();
    table->reloadRows({{0, 4}}, ui::TableViewRowAnimation::None);
    EXPECT_EQ(textOf(table->cellForRowAt({0, 4})), "c2");
    // Reading the cell's text on the way must not cause a request either: the table returns the
    // cell it is showing.
    EXPECT_EQ(list->asked.size(), askedBefore + 1) << "only the reloaded row is asked again";

    // Row 3 is "b", the selected one, so the selection has nowhere to move and must end.
    list->sections[0].erase(list->sections[0].begin() + 3);
    table->deleteRows({{0, 3}}, ui::TableViewRowAnimation::Left);
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "the selected row is gone";
    shown.clear();
    for (const auto& cell : table->visibleCells()) shown.push_back(textOf(cell));
    EXPECT_EQ(shown, (std::vector<std::string>{"x", "y", "a", "c2"}));

    list->sections = {{"p"}, {"q", "r"}};
    // The number of sections changes from one to two, and this full reload takes that in before a
    // single section is reloaded.
    table->reloadData();
    table->reloadSections({1}, ui::TableViewRowAnimation::Automatic);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(textOf(table->cellForRowAt({1, 1})), "r");
}

TEST_F(TableViewTests, StaleIndexPathsAreSafe) {
    table->setRowHeight(44);
    show({rows(50)});
    // Row 40 is far below the screen and is not scrolled to, so the selection rests on a row
    // without a cell.
    table->selectRow(IndexPath{0, 40}, false, ui::TableViewScrollPosition::None);
    // The list shrinks behind the table's back, as when a reply replaces it.
    list->sections = {rows(3)};
    struct Case {
        const char* name;
        IndexPath path;
    } cases[] = {{"past the new end", {0, 40}}, {"no such section", {4, 0}}, {"negative row", {0, -1}}};
    // The table has not been told that the list shrank, so row 40 was valid when it last loaded.
    // Each call must check the path against the list and then do nothing or return an empty
    // answer.
    for (const auto& c : cases) {
        EXPECT_FALSE(table->cellForRowAt(c.path)) << c.name;
        EXPECT_TRUE(table->rectForRow(c.path).isEmpty()) << c.name;
        table->scrollToRow(c.path, ui::TableViewScrollPosition::Middle, false);
        table->selectRow(c.path, false, ui::TableViewScrollPosition::Top);
        table->deselectRow(c.path, false);
        table->reloadRows({c.path}, ui::TableViewRowAnimation::Fade);
        EXPECT_FALSE(table->tapRow(c.path)) << c.name;
        EXPECT_FALSE(table->revealSwipeActions(c.path)) << c.name;
    }
    // Changes that do not add up to the new counts fall back to a full reload.
    table->deleteRows({{0, 45}}, ui::TableViewRowAnimation::Fade);
    // Removing one row from 50 would leave 49, not the 3 the list reports, so the deletion cannot
    // be applied as told. The selection of row 40 is lost along with it.
    window->layoutIfNeeded();
    EXPECT_EQ(table->numberOfRows(0), 3);
    EXPECT_EQ(table->numberOfRows(7), 0);
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_DOUBLE_EQ(table->contentSize().height, 3 * 44);
    list->sections = {rows(1)};
    // An insertion is announced while the count drops from 3 to 1, and the path lies outside the
    // list as well. The table again ends up with what the list holds.
    table->insertRows({{0, 5}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->visibleCells().size(), 1u);
}

// Records the press and selection calls in order; `allowHighlight` answers shouldHighlightRowAt.
class PressLog : public TextList {
public:
    std::vector<std::string> calls;
    bool allowHighlight = true;
    bool shouldHighlightRowAt(ui::TableView&, IndexPath) override { return allowHighlight; }
    void didHighlightRowAt(ui::TableView&, IndexPath path) override {
        calls.push_back("down " + std::to_string(path.row));
    }
    void didUnhighlightRowAt(ui::TableView&, IndexPath path) override {
        calls.push_back("up " + std::to_string(path.row));
    }
    void didSelectRowAt(ui::TableView& table, IndexPath path) override {
        // The base keeps its own list of selections, so both records stay filled.
        TextList::didSelectRowAt(table, path);
        calls.push_back("select " + std::to_string(path.row));
    }
};

bool showsPressedLook(ui::TableViewCell& cell) {
    auto look = cell.selectedBackgroundView();
    // The look can be missing in three ways: not in the cell, hidden, or fully faded. Only a view
    // that passes all three tests counts as visible.
    return look->superview() == &cell && !look->isHidden() && look->alpha() > 0;
}

TEST_F(TableViewTests, AFingerDownHighlightsTheRowUntilItLiftsIsCancelledOrDrags) {
    auto log = std::make_shared<PressLog>();
    list = log;
    table->setRowHeight(50);
    show({rows(40)});
    struct Case {
        const char* name;
        // Ends the press that began at `at` (window coordinates); the finger may still be down.
        std::function<void(ui::Point at)> end;
        std::vector<std::string> calls;
    } cases[] = {
        {"lift", [&](ui::Point at) { dispatcher->touchEnded(at); }, {"down 3", "up 3", "select 3"}},
        {"cancel", [&](ui::Point at) { dispatcher->touchCancelled(at); }, {"down 3", "up 3"}},
        {"drag",
         [&](ui::Point at) {
             // The clock moves between the steps, so the table sees a finger travelling 200 points
             // in 0.2 s and not a single jump.
             for (int i = 1; i <= 10; ++i) {
                 advance(0.02);
                 dispatcher->touchMoved({at.x, at.y - 20 * i});
             }
             EXPECT_TRUE(table->isDragging());
         },
         {"down 3", "up 3"}},
    };
    for (const auto& c : cases) {
        table->setContentOffset({0, 0});
        log->calls.clear();
        // Fetched after the offset is back at 0, since an earlier case may have scrolled the row
        // away and given its cell to another.
        auto cell = table->cellForRowAt({0, 3});
        const Rect row = cell->convertRectTo(cell->bounds(), nullptr);
        const ui::Point at{row.midX(), row.midY()};
        dispatcher->touchBegan(at);
        EXPECT_TRUE(cell->isHighlighted()) << c.name;
        EXPECT_TRUE(showsPressedLook(*cell)) << c.name;
        EXPECT_FALSE(table->indexPathForSelectedRow()) << c.name << ": a press does not select yet";
        c.end(at);
        // Checked before the finger lifts in the drag case: starting to scroll is enough to end
        // the highlight.
        EXPECT_FALSE(cell->isHighlighted()) << c.name;
        // Only the drag case still has a finger down here. For the other two the touch is already
        // over, and the expected calls show that lifting it again adds nothing.
        dispatcher->touchEnded({at.x, at.y - 200});
        advance(3);
        EXPECT_EQ(log->calls, c.calls) << c.name;
        // Only the lift leaves a selection, so only then may the look remain.
        EXPECT_EQ(showsPressedLook(*cell), table->indexPathForSelectedRow().has_value()) << c.name;
        // A selection left from this case would break the next one, which expects none while the
        // finger is down.
        if (auto selected = table->indexPathForSelectedRow()) table->deselectRow(*selected, false);
    }
}

TEST_F(TableViewTests, SelectionStyleNoneAndTheDelegateKeepAPressedRowPlain) {
    auto log = std::make_shared<PressLog>();
    list = log;
    table->setRowHeight(50);
    show({rows(10)});
    struct Case {
        const char* name;
        ui::TableViewCellSelectionStyle style;
        bool allow;
        bool highlighted;
        bool looks;
    } cases[] = {
        {"default style", ui::TableViewCellSelectionStyle::Default, true, true, true},
        {"style none", ui::TableViewCellSelectionStyle::None, true, true, false},
        {"delegate veto", ui::TableViewCellSelectionStyle::Default, false, false, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        log->allowHighlight = c.allow;
        log->calls.clear();
        // Each case takes a row of its own, so a style set on one cell does not affect the next
        // case.
        auto cell = table->cellForRowAt({0, row});
        cell->setSelectionStyle(c.style);
        const Rect frame = cell->convertRectTo(cell->bounds(), nullptr);
        dispatcher->touchBegan({frame.midX(), frame.midY()});
        // Highlight and look are separate: with the style none the cell is highlighted and the
        // delegate is told, but nothing is drawn.
        EXPECT_EQ(cell->isHighlighted(), c.highlighted) << c.name;
        EXPECT_EQ(showsPressedLook(*cell), c.looks) << c.name;
        dispatcher->touchEnded({frame.midX(), frame.midY()});
        EXPECT_FALSE(cell->isHighlighted()) << c.name;
        EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, row})) << c.name << ": the tap still selects";
        const std::string down = "down " + std::to_string(row);
        // A veto suppresses the call as well as the highlight, so the delegate never hears of a
        // press it refused.
        EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), down), c.allow ? 1 : 0) << c.name;
        ++row;
    }
    // Selecting from code shows the row selected without a press.
    log->calls.clear();
    table->selectRow(IndexPath{0, 5}, false, ui::TableViewScrollPosition::None);
    EXPECT_TRUE(table->cellForRowAt({0, 5})->isSelected());
    EXPECT_FALSE(table->cellForRowAt({0, 5})->isHighlighted());
    // Even the selection call is missing: the delegate hears of a selection made by a tap, not of
    // one made from code.
    EXPECT_TRUE(log->calls.empty());
}

// Where a cell is drawn now (its presentation), in the table's coordinates.
Rect drawnFrame(const ui::TableViewCell& cell) { return cell.layer().presentation()->frame(); }
// The cell's own values jump to their end as soon as an animation starts, so a fade in progress
// can be seen only in the presentation.
double drawnAlpha(const ui::TableViewCell& cell) { return cell.layer().presentation()->opacity(); }

TEST_F(TableViewTests, RowAnimationKindsSlideOrFadeRowsInAndOut) {
    using Kind = ui::TableViewRowAnimation;
    struct Case {
        const char* name;
        Kind kind;
        // Which way from its place the row is drawn half-way through (-1, 0, +1).
        int dx, dy;
        bool fades;
    } cases[] = {
        {"left", Kind::Left, -1, 0, false}, {"right", Kind::Right, 1, 0, false},
        {"top", Kind::Top, 0, -1, false},   {"bottom", Kind::Bottom, 0, 1, false},
        {"fade", Kind::Fade, 0, 0, true},   {"automatic", Kind::Automatic, 0, 0, true},
        {"none", Kind::None, 0, 0, false},
    };
    // Half a point either way counts as no movement, which keeps rounding from passing as a slide.
    auto sign = [](double v) { return v > 0.5 ? 1 : v < -0.5 ? -1 : 0; };
    const double half = ui::TableView::rowAnimationDuration / 2;
    table->setRowHeight(44);
    for (const auto& c : cases) {
        // Each case starts again from three plain rows, whatever the one before left in the list.
        show({{"a", "b", "c"}});
        // Inserted: drawn beside its place half-way, at rest at the end.
        list->sections[0].insert(list->sections[0].begin() + 1, "new");
        table->insertRows({{0, 1}}, c.kind);
        window->layoutIfNeeded();
        auto cell = table->cellForRowAt({0, 1});
        ASSERT_EQ(textOf(cell), "new") << c.name;
        const Rect rest = table->rectForRow({0, 1});
        // The frame itself is at its final place from the start. The slide exists only in what is
        // drawn.
        EXPECT_EQ(cell->frame(), rest) << c.name;
        advance(half);
        Rect drawn = drawnFrame(*cell);
        EXPECT_EQ(sign(drawn.minX() - rest.minX()), c.dx) << c.name;
        EXPECT_EQ(sign(drawn.minY() - rest.minY()), c.dy) << c.name;
        EXPECT_EQ(drawnAlpha(*cell) < 0.99, c.fades) << c.name;
        if (c.dx != 0) {
            // The row has to come from well outside its place: at half time it is still at least
            // 97.5 of its 390 points away.
            EXPECT_GE(std::abs(drawn.minX() - rest.minX()), rest.size.width / 4) << c.name;
        }
        // The extra tenth takes the clock just past the end of the animation.
        advance(half + 0.1);
        EXPECT_EQ(drawnFrame(*cell), rest) << c.name;
        EXPECT_DOUBLE_EQ(drawnAlpha(*cell), 1) << c.name;

        // Deleted: a slide moves the old cell out to its side, then it waits in the pool.
        const int madeBefore = CountingCell::made;
        list->sections[0].erase(list->sections[0].begin() + 1);
        table->deleteRows({{0, 1}}, c.kind);
        window->layoutIfNeeded();
        EXPECT_EQ(table->visibleCells().size(), 3u) << c.name;
        // A deleted row's cell may still be drawn on its way out, but it no longer answers for any
        // row.
        EXPECT_EQ(table->indexPathForCell(*cell), std::nullopt) << c.name;
        const bool slides = c.dx != 0 || c.dy != 0;
        // Only the sliding kinds keep the old cell on show after a deletion. With a fade, the
        // automatic kind or none it is put away at once, although the first two do fade rows in.
        EXPECT_EQ(!cell->isHidden() && cell->superview() == table.get(), slides) << c.name;
        advance(half);
        if (slides) {
            drawn = drawnFrame(*cell);
            EXPECT_EQ(sign(drawn.minX() - rest.minX()), c.dx) << c.name;
            EXPECT_EQ(sign(drawn.minY() - rest.minY()), c.dy) << c.name;
        }
        advance(half + 0.1);
        EXPECT_TRUE(cell->isHidden()) << c.name << ": put away after its slide";
        list->sections[0].push_back("again");
        table->insertRows({{0, 3}}, Kind::None);
        // Compares the cell itself, not its text: the row added now must take the one that has
        // just been put away.
        EXPECT_EQ(table->cellForRowAt({0, 3}), cell) << c.name << ": the deleted row's cell is reused";
        EXPECT_EQ(CountingCell::made, madeBefore) << c.name;
    }
}

TEST_F(TableViewTests, ReloadingOrRemovingTheTableMidAnimationIsSafe) {
    table->setRowHeight(44);
    show({rows(6)});
    list->sections[0].insert(list->sections[0].begin(), "in");
    // The insertion and the deletion overlap on purpose, so that cells are sliding both in and out
    // when the reload comes. The list is changed before each call, as the table checks its counts
    // every time.
    table->insertRows({{0, 0}}, ui::TableViewRowAnimation::Right);
    list->sections[0].erase(list->sections[0].begin() + 3);
    table->deleteRows({{0, 3}}, ui::TableViewRowAnimation::Left);
    window->layoutIfNeeded();
    // A third of the way through leaves both slides unfinished.
    advance(ui::TableView::rowAnimationDuration / 3);

    // A reload puts every cell away at once; the rows come back drawn where they belong.
    list->sections = {rows(4, "fresh ")};
    table->reloadData();
    window->layoutIfNeeded();
    for (const IndexPath& path : table->indexPathsForVisibleRows()) {
        auto cell = table->cellForRowAt(path);
        EXPECT_EQ(textOf(cell), "fresh " + std::to_string(path.row));
        // The drawn frame is compared before the clock moves again, so a reused cell must have
        // lost its old slide already.
        EXPECT_EQ(drawnFrame(*cell), table->rectForRow(path));
    }
    // Six cells for the first rows and one for the inserted row make 7. The reload has to manage
    // with those.
    EXPECT_EQ(CountingCell::made, 7) << "the sliding cells were reused or wait in the pool";
    advance(1);
    EXPECT_EQ(table->visibleCells().size(), 4u);
    for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHidden());

    // Leaving its window, or going away altogether, in the middle of a slide.
    list->sections[0].erase(list->sections[0].begin());
    table->deleteRows({{0, 0}}, ui::TableViewRowAnimation::Bottom);
    table->removeFromSuperview();
    // The clock runs on while the table is in no window, and the slide it was playing must still
    // come to an end.
    advance(1);
    EXPECT_EQ(table->visibleCells().size(), 3u);
    window->addSubview(table);
    list->sections[0].erase(list->sections[0].begin());
    // One row goes and one comes, so the list has three rows again and two animations are under
    // way when the table is dropped.
    table->deleteRows({{0, 0}}, ui::TableViewRowAnimation::Top);
    list->sections[0].push_back("last");
    table->insertRows({{0, 2}}, ui::TableViewRowAnimation::Left);
    window->layoutIfNeeded();
    table->removeFromSuperview();
    table.reset();
    // Whatever the animations still do at their end happens here, after the table has been
    // released by the fixture. Getting through it is the check.
    advance(1);
}

// A delegate that reloads the data when a row leaves, while the table is still putting cells away.
class ReloadingWhenRowsLeave : public TextList {
public:
    int reloads = 0;
    void didEndDisplaying(ui::TableView& table, ui::TableViewCell&, IndexPath) override {
        // The count rises before the reload, so calls nested inside that reload already see it.
        // After three reloads it stops, since a reload sends cells away and could otherwise call
        // this again without end.
        if (reloads++ < 3) table.reloadData();
    }
};

TEST_F(TableViewTests, ADelegateMayReloadWhileRowsLeave) {
    auto reloading = std::make_shared<ReloadingWhenRowsLeave>();
    list = reloading;
    table->setRowHeight(44);
    show({rows(500)});
    // Each jump is longer than a screen, so all the rows shown before it leave and the delegate is
    // called while the table is still laying out.
    for (double y : {844.0 * 3, 844.0 * 10, 0.0}) {
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        for (const IndexPath& path : table->indexPathsForVisibleRows()) {
            EXPECT_EQ(textOf(table->cellForRowAt(path)), "row " + std::to_string(path.row));
        }
    }
    // Makes sure the delegate really was called; otherwise the loop above would prove nothing
    // about reloading.
    EXPECT_GT(reloading->reloads, 0);
}

} // namespace
