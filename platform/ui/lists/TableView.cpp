/*
 * Shows sections of rows in a scroll view, with cells only for the rows in view. Counts, heights
 * and section views from the data source and delegate go into a model, which is marked dirty by
 * changes and rebuilt when next asked for. layoutSubviews walks that model, gets cells from the
 * data source, measures rows whose height is an estimate, and places everything. Row changes
 * instead edit the model in place and renumber the cells. visible_, selected_ and the swiped row
 * are all keyed by index path, so they must be moved or dropped whenever the numbering changes.
 */
#include "platform/ui/lists/TableView.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/core/DispatchQueue.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/ReadingStyle.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/lists/IndexChanges.h"
#include "platform/ui/lists/PressHighlighter.h"
#include "platform/ui/lists/RowGeometry.h"
#include "platform/ui/lists/SwipeActions.h"

namespace ui {

namespace {
constexpr double plainTitleHeight = 28;
constexpr double groupedTitleHeight = 38;
// Space above and below a section that has no header or footer view, in the two grouped styles; a
// plain table leaves none.
constexpr double groupedGap = 18;
constexpr double insetGroupedMargin = 16;
constexpr double insetGroupedRadius = 10;
constexpr double titleMargin = 16;

void warnOnce(bool& said, const char* message) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "[TableView] %s\n", message);
}
// These flags belong to the process and not to a table: once one table has given a warning, no
// other table repeats it.
bool tableSaidNoCell = false;
bool tableSaidNoRegistration = false;
bool tableSaidInconsistent = false;
bool tableSaidStale = false;

// The height a row starts with: fixed (the delegate's or the table's rowHeight), or else an
// estimate until its cell is measured.
RowGeometry::Row newRow(TableView& table, IndexPath path) {
    const auto d = table.delegate();
    const double fixed = d ? d->heightForRowAt(table, path) : table.rowHeight();
    // Zero is a real height; only a negative one asks for measuring. With a height of -1 and an
    // estimate of 0 the row starts at the default estimate.
    if (fixed >= 0) return {fixed, RowGeometry::Kind::Fixed};
    const double estimate = d ? d->estimatedHeightForRowAt(table, path) : table.estimatedRowHeight();
    return {estimate > 0 ? estimate : TableView::defaultEstimatedRowHeight, RowGeometry::Kind::Estimated};
}

// Where a row slides in from or out to: just outside the table on that side, or (Top, Bottom)
// a row's height above or below its place. None for the kinds that do not slide.
std::optional<Rect> slideFrame(const Rect& rest, TableViewRowAnimation animation, double tableWidth) {
    // For a row at x 16, y 200, 368 wide and 44 high, Left gives x -368, so its right edge lies at
    // 0, and Top gives y 156.
    Rect frame = rest;
    switch (animation) {
    case TableViewRowAnimation::Left: frame.origin.x = -rest.size.width; break;
    case TableViewRowAnimation::Right: frame.origin.x = tableWidth; break;
    case TableViewRowAnimation::Top: frame.origin.y -= rest.size.height; break;
    case TableViewRowAnimation::Bottom: frame.origin.y += rest.size.height; break;
    default: return std::nullopt;
    }
    return frame;
}
} // namespace

// These defaults hand back the table's own properties, so a delegate that overrides none of them
// gives the same heights as no delegate.
double TableViewDelegate::heightForRowAt(TableView& tableView, IndexPath) { return tableView.rowHeight(); }
double TableViewDelegate::estimatedHeightForRowAt(TableView& tableView, IndexPath) {
    return tableView.estimatedRowHeight();
}
double TableViewDelegate::heightForHeaderInSection(TableView& tableView, int) { return tableView.sectionHeaderHeight(); }
double TableViewDelegate::heightForFooterInSection(TableView& tableView, int) { return tableView.sectionFooterHeight(); }

// What the table remembers of its data source between rebuilds. rebuildModel fills rows and
// sections together, so a section number valid in one is valid in the other.
struct TableView::Model {
    // What shows above and below each section's rows.
    struct SectionViews {
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
        // Made by the table from the data source's titles (not the delegate's own views).
        bool headerIsTitle = false;
        bool footerIsTitle = false;
    };
    RowGeometry rows;
    std::vector<SectionViews> sections;
};

// How the rows of a table show a press.
class TableView::PressRows final : public PressHighlighter::List {
public:
    explicit PressRows(TableView& table) : table_(table) {}
    // While a row is swiped open a tap only closes it (see handleTap), and a touch that stopped
    // the scrolling selects nothing, so neither may show a press.
    bool acceptsPress() override { return table_.allowsSelection_ && !table_.swipeActions_->openRow() && !table_.touchStoppedScrolling(); }
    std::optional<IndexPath> rowAt(Point point) override { return table_.indexPathForRow(point); }
    std::shared_ptr<View> shownCell(IndexPath path) override { return visibleCellAt(table_.visible_, path); }
    bool shouldHighlight(IndexPath path) override {
        const auto d = table_.delegate();
        return !d || d->shouldHighlightRowAt(table_, path);
    }
    void showPressed(View& cell, bool pressed, bool animated) override {
        // The cast relies on the view being one that shownCell gave out, which comes from visible_
        // and so is a table cell.
        static_cast<TableViewCell&>(cell).setHighlighted(pressed, animated);
    }
    void didHighlight(IndexPath path) override {
        if (auto d = table_.delegate()) d->didHighlightRowAt(table_, path);
    }
    void didUnhighlight(IndexPath path) override {
        if (auto d = table_.delegate()) d->didUnhighlightRowAt(table_, path);
    }
    // The scroll drag and the swipe end the press as soon as they begin.
    bool isDragging() override {
        return PressHighlighter::isUnderWay(table_.panGestureRecognizer()) || PressHighlighter::isUnderWay(table_.swipeActions_->pan());
    }

private:
    TableView& table_;
};

TableView::TableView(Style style) : style_(style) { init(); }

TableView::TableView(const Rect& frame, Style style) : ScrollView(frame), style_(style) { init(); }

TableView::~TableView() = default;

void TableView::init() {
    // geometry and the layout use model_ without a null check, so it is made before anything else.
    model_ = std::make_unique<Model>();
    separatorColor_ = Color::separator();
    setBackgroundColor(style_ == Style::Plain ? Color::systemBackground() : Color::systemGroupedBackground());
    setAlwaysBounceVertical(true);
    // Finds the table through the recognizer's view instead of capturing it, so a tap whose view
    // is gone does nothing.
    tap_ = std::make_shared<TapGestureRecognizer>([](GestureRecognizer& tap) {
        if (auto* table = dynamic_cast<TableView*>(tap.view())) table->handleTap();
    });
    tap_->setCancelsTouchesInView(false);
    addGestureRecognizer(tap_);
    swipeActions_ = SwipeActions::install(*this);
    // Last, so it sees each touch after the scroll and swipe recognizers have.
    pressHighlighter_ = PressHighlighter::install(*this, std::make_unique<PressRows>(*this));
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    // The scroll view gets the same delegate under its own interface. Cells stay as they are; only
    // heights and section views are asked for again.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    invalidateModel();
}

// ---- cells ------------------------------------------------------------------------------------

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

// Takes a parked cell first and calls the factory only when the pool has none. Returns null
// without a registered factory; the index path plays no part in the choice.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath) {
    if (auto cell = dequeueReusableCell(reuseIdentifier)) return cell;
    auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end() || !factory->second) {
        warnOnce(tableSaidNoRegistration, "no cell class registered for a reuse identifier");
        return nullptr;
    }
    auto cell = factory->second(reuseIdentifier);
    // Parking a cell files it under this identifier, so a new cell must carry the one it was asked
    // for by.
    if (cell) cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    return pool_.take(reuseIdentifier);
}

void TableView::endDisplaying(IndexPath path, const std::shared_ptr<TableViewCell>& cell) {
    // The swipe and the press let go of the cell before the delegate hears of it. The delegate may
    // reload the table from its callback, so callers must expect visible_ to have changed
    // afterwards.
    swipeActions_->rowLeaving(path, *cell);
    pressHighlighter_->cellLeaving(*cell);
    if (auto d = delegate()) d->didEndDisplaying(*this, *cell, path);
}

void TableView::enqueue(IndexPath path, const std::shared_ptr<TableViewCell>& cell) {
    endDisplaying(path, cell);
    pool_.park(cell, cell->reuseIdentifier(), this);
}

void TableView::retire(IndexPath path, const std::shared_ptr<TableViewCell>& cell, RowAnimation animation) {
    const auto target = slideFrame(cell->frame(), animation, bounds().size.width);
    if (!target) {
        enqueue(path, cell);
        return;
    }
    endDisplaying(path, cell);
    // The delegate may have reloaded (and so put the cell away) already.
    if (cell->superview() != this || cell->isHidden()) return;
    // While it slides out, the cell is in neither visible_ nor the pool. This list keeps it known
    // to the table, so a reload can put it away and makeCell can take it back.
    leaving_.push_back(cell);
    std::weak_ptr<View> weakTable = weak_from_this();
    std::weak_ptr<TableViewCell> weakCell = cell;
    // Finished or not (a reload, the table leaving its window), the cell goes back to the pool.
    View::animate(rowAnimationDuration, [&] { cell->setFrame(*target); }, [weakTable, weakCell](bool) {
        auto table = std::static_pointer_cast<TableView>(weakTable.lock());
        auto cell = weakCell.lock();
        if (table && cell) table->finishLeaving(cell);
    });
}

void TableView::finishLeaving(const std::shared_ptr<TableViewCell>& cell) {
    // The animation's completion can arrive after a reload has parked the cell or makeCell has put
    // it to use again. Parking it then would offer a cell in use to another row, so only a cell
    // still listed here goes on.
    if (std::erase(leaving_, cell) == 0) return;
    pool_.park(cell, cell->reuseIdentifier(), this);
}

// ---- properties -------------------------------------------------------------------------------

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    invalidateModel();
}

void TableView::setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = height;
    invalidateModel();
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = height;
    invalidateModel();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = height;
    invalidateModel();
}

// Separators take no part in the row heights, so a new layout is enough and the model stays.
void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    setNeedsLayout();
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    setNeedsLayout();
}

void TableView::setSeparatorInset(EdgeInsets insets) {
    separatorInset_ = insets;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // Goes straight into the geometry without marking the model dirty, so the measured row heights
    // survive a change of header.
    model_->rows.setTableHeaderView(tableHeaderView_);
    rowsChanged();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    model_->rows.setTableFooterView(tableFooterView_);
    rowsChanged();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

// ---- the model --------------------------------------------------------------------------------

void TableView::invalidateModel() {
    // Only marks the model: the rebuild waits for the next call of model(), so several setters in
    // a row cost one rebuild.
    modelDirty_ = true;
    rowsChanged();
}

void TableView::rowsChanged() {
    setNeedsLayout();
    // The table's own size depends on its rows only when it is shown whole.
    if (showsAllRows_) invalidateIntrinsicContentSize();
}

// ---- shown whole --------------------------------------------------------------------------------

void TableView::setShowsAllRows(bool value) {
    if (showsAllRows_ == value) return;
    showsAllRows_ = value;
    // Shown whole, the table takes its rows' height: it hugs them and is never pressed below them.
    // It scrolls nothing itself, so the screen's safe area is its page's to make room for: were
    // the table to inset its rows for it, a page scrolled until the table's top passed under the
    // status bar would move the table's rows down by all it scrolled, at the table's next layout
    // (a reload, a page added), and leave the rows in sight blank.
    if (value) {
        setContentHuggingPriority(999, LayoutAxis::Vertical);
        setContentCompressionResistancePriority(1000, LayoutAxis::Vertical);
        setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    }
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

Size TableView::intrinsicContentSize() const {
    if (!showsAllRows_) return ScrollView::intrinsicContentSize();
    // The layout asks for the height at the width it solves (intrinsicContentSizeForWidth).
    return {noIntrinsicMetric, model_ ? model_->rows.contentHeight() : 0};
}

Size TableView::intrinsicContentSizeForWidth(double width) const {
    if (!showsAllRows_) return ScrollView::intrinsicContentSizeForWidth(width);
    // Measuring fills the row heights the table keeps (and may make cells to measure with).
    return {noIntrinsicMetric, const_cast<TableView&>(*this).heightOfAllRows(width)};
}

double TableView::heightOfAllRows(double width) {
    // The reference is to the model's own geometry, so the heights measured in the loop count in
    // the total returned at the end.
    const RowGeometry& rows = measuredFor(width).rows;
    const auto source = dataSource();
    for (int section = 0; section < rows.sectionCount(); ++section) {
        for (int row = 0; row < rows.rowCount(section); ++row) {
            const IndexPath path{section, row};
            // Fixed rows and rows already measured at this width are skipped, so asking again for
            // the same width makes no new cells for them.
            if (rows.row(path).kind != RowGeometry::Kind::Estimated) continue;
            const auto shown = visible_.find(path);
            std::shared_ptr<TableViewCell> cell = shown != visible_.end() ? shown->second : nullptr;
            if (!cell && source) cell = source->cellForRowAt(*this, path);
            // A row without a cell stays in the total with its estimate.
            if (!cell) continue;
            measure(path, *cell, cellWidth(width));
            // A cell made only for measuring goes back to the pool at once, where the next row can
            // pick it up. Cells on screen stay in place.
            if (shown == visible_.end()) pool_.park(cell, cell->reuseIdentifier(), this);
        }
    }
    return rows.contentHeight();
}

TableView::Model& TableView::model() {
    // Compares the counts with the data source on each call while the model is clean. A dirty
    // model needs no comparison, as the rebuild below reads the counts anyway; reloadData marks
    // the model dirty and so leads there too.
    if (!modelDirty_ && !matchesDataSource()) {
        warnOnce(tableSaidStale, "the data source's counts changed without a reload; reloading");
        reloadData();
    }
    if (modelDirty_) rebuildModel();
    return *model_;
}

// A data source that changed its counts without telling the table would otherwise be asked for
// rows it no longer has.
bool TableView::matchesDataSource() {
    const auto source = dataSource();
    const RowGeometry& rows = geometry();
    // Negative counts are read as zero here just as in rebuildModel. If the two differed, a source
    // that answers -1 would never match and the table would reload on each call.
    const int sections = source ? std::max(0, source->numberOfSections(*this)) : 0;
    if (sections != rows.sectionCount()) return false;
    for (int s = 0; s < sections; ++s) {
        if (std::max(0, source->numberOfRowsInSection(*this, s)) != rows.rowCount(s)) return false;
    }
    return true;
}

// Plain tables give the title a filled bar; grouped ones leave it on the list's background. There
// the title's light or dark style is picked from the fill only if the fill is at least 95% opaque
// in both appearances, since otherwise what lies behind would decide how it reads.
std::shared_ptr<View> TableView::makeTitleView(const std::string& title, bool header) {
    auto view = std::make_shared<View>();
    auto label = std::make_shared<Label>();
    label->setText(title);
    if (style_ == Style::Plain) {
        view->setBackgroundColor(Color::secondarySystemBackground());
        label->setFont(Font::boldSystemFont(header ? 17 : 13));
        label->setTextColor(header ? Color::label() : Color::secondaryLabel());
    } else {
        label->setFont(Font::systemFont(13));
        label->setTextColor(Color::secondaryLabel());
        // The title lies on the list's own background: it reads in the appearance that suits it.
        if (const auto fill = backgroundColor(); fill && fill->resolved(UserInterfaceStyle::Light).alpha() >= 0.95 &&
                                                fill->resolved(UserInterfaceStyle::Dark).alpha() >= 0.95)
            view->setOverrideUserInterfaceStyle(styleReadingOn(*fill));
    }
    view->addSubview(label);
    return view;
}

// Used when the height given for a header or footer is negative. A title gets the style's set
// height, a view with constraints is fitted to the cell width, and another view keeps its frame's
// height. With no view the result is 0 in a plain table and 18 in a grouped one.
double TableView::automaticHeaderHeight(int section, bool header) {
    const Model::SectionViews& s = model_->sections[section];
    const std::shared_ptr<View>& view = header ? s.headerView : s.footerView;
    if (header ? s.headerIsTitle : s.footerIsTitle) return style_ == Style::Plain ? plainTitleHeight : groupedTitleHeight;
    if (view) {
        if (!view->constraints().empty()) return view->systemLayoutSizeFitting({cellWidth(), 0}, 1000, 50).height;
        return view->frame().size.height;
    }
    return style_ == Style::Plain ? 0 : groupedGap;
}

void TableView::rebuildModel() {
    // Cleared before anyone is asked: a delegate that calls back into the table from below goes
    // through model(), which would otherwise start a second rebuild inside this one.
    modelDirty_ = false;
    const auto source = dataSource();
    const auto d = delegate();
    // The old views leave the table before assign drops the model's pointers to them; the table
    // would otherwise keep them as subviews that no layout places any more.
    for (auto& s : model_->sections) {
        if (s.headerView) s.headerView->removeFromSuperview();
        if (s.footerView) s.footerView->removeFromSuperview();
    }
    Model& m = *model_;
    const int sections = source ? std::max(0, source->numberOfSections(*this)) : 0;
    m.sections.assign(sections, {});
    std::vector<RowGeometry::Section> sizes(sections);
    std::vector<RowGeometry::Row> rows;
    std::size_t count = 0;
    for (int s = 0; s < sections; ++s) {
        sizes[s].rows = std::max(0, source->numberOfRowsInSection(*this, s));
        count += static_cast<std::size_t>(sizes[s].rows);
    }
    // The new counts hold from here on, for a delegate that asks the table while it answers.
    m.rows.reset(sizes, std::vector<RowGeometry::Row>(count));
    for (int s = 0; s < sections; ++s) {
        Model::SectionViews& section = m.sections[s];
        // rows is one flat list over all sections: with sections of 2 and 3 rows, the first row of
        // section 1 is entry 2.
        for (int r = 0; r < sizes[s].rows; ++r) rows.push_back(newRow(*this, {s, r}));
        // The delegate's view wins, and the data source is asked for a title only when there is
        // none.
        section.headerView = d ? d->viewForHeaderInSection(*this, s) : nullptr;
        if (!section.headerView) {
            if (auto title = source->titleForHeaderInSection(*this, s)) {
                section.headerView = makeTitleView(*title, true);
                section.headerIsTitle = true;
            }
        }
        section.footerView = d ? d->viewForFooterInSection(*this, s) : nullptr;
        if (!section.footerView) {
            if (auto title = source->titleForFooterInSection(*this, s)) {
                section.footerView = makeTitleView(*title, false);
                section.footerIsTitle = true;
            }
        }
        const double header = d ? d->heightForHeaderInSection(*this, s) : sectionHeaderHeight_;
        const double footer = d ? d->heightForFooterInSection(*this, s) : sectionFooterHeight_;
        // Reads the views stored just above, so they must be in the model before the heights are
        // worked out.
        sizes[s].header = header >= 0 ? header : automaticHeaderHeight(s, true);
        sizes[s].footer = footer >= 0 ? footer : automaticHeaderHeight(s, false);
    }
    // Replaces the placeholder rows with the real heights, now that each section has been asked.
    m.rows.reset(std::move(sizes), std::move(rows));
}

int TableView::numberOfSections() { return model().rows.sectionCount(); }

int TableView::numberOfRows(int section) {
    const RowGeometry& rows = model().rows;
    if (section < 0 || section >= rows.sectionCount()) return 0;
    return rows.rowCount(section);
}

// Judges by the geometry as it stands and does not refresh it. Code that needs the data source's
// present counts calls model() first.
bool TableView::isValid(IndexPath path) const { return geometry().contains(path); }

const RowGeometry& TableView::geometry() const { return model_->rows; }

double TableView::cellX() const { return style_ == Style::InsetGrouped ? insetGroupedMargin : 0; }

// An inset grouped table 400 wide has cells at x 16 that are 368 wide. Below 32 the width stops at
// 0 instead of turning negative.
double TableView::cellWidth(double tableWidth) const { return std::max(0.0, tableWidth - 2 * cellX()); }

double TableView::cellWidth() const { return cellWidth(bounds().size.width); }

TableView::Model& TableView::measuredFor(double width) {
    Model& m = model();
    // A measured height holds for one width only, as text wraps differently at another, so a new
    // width drops the measurements.
    if (width != laidOutWidth_) {
        laidOutWidth_ = width;
        m.rows.forgetMeasurements();
    }
    return m;
}

// ---- layout -------------------------------------------------------------------------------------

void TableView::layoutSubviews() {
    // The order matters: the model and its width first, then the table header, then the cells,
    // whose measuring can change the total height, and only after that the content size and the
    // section views placed from the final heights.
    measuredFor(bounds().size.width);
    updateContentInsetAdjustment();
    if (tableHeaderView_) {
        // A header with constraints is fitted only while its height is 0. Once it has a height,
        // that height stands, as it does for a view without constraints.
        const double height = !tableHeaderView_->constraints().empty() && tableHeaderView_->frame().size.height == 0
                                  ? tableHeaderView_->systemLayoutSizeFitting({bounds().size.width, 0}, 1000, 50).height
                                  : tableHeaderView_->frame().size.height;
        tableHeaderView_->setFrame({0, 0, bounds().size.width, height});
    }
    layoutCells();
    setContentSize({bounds().size.width, geometry().contentHeight()});
    layoutSupplementaryViews();
    ScrollView::layoutSubviews();
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath path) {
    const auto source = dataSource();
    std::shared_ptr<TableViewCell> cell = source ? source->cellForRowAt(*this, path) : nullptr;
    if (!cell) {
        // An empty cell stands in, so the row keeps its place and the layout can go on.
        warnOnce(tableSaidNoCell, "the data source gave no cell; showing an empty row");
        cell = std::make_shared<TableViewCell>();
    }
    // A cell on show must not stay in the pool, or it could be handed out for a second row.
    pool_.remove(cell);
    // A data source may hand back a cell that is still sliding out: it stays here instead.
    if (std::erase(leaving_, cell) > 0) cell->removeAllAnimations();
    if (cell->superview() != this) {
        // Cells go in at the back, so they do not cover section headers already there. That also
        // puts them behind the background view, which is then sent back again.
        insertSubview(cell, 0);
        if (backgroundView_) sendSubviewToBack(backgroundView_.get());
    }
    cell->setHidden(false);
    return cell;
}

// Only an estimate is replaced; fixed and already measured heights stay. A negative fitting height
// counts as 0.
void TableView::measure(IndexPath path, TableViewCell& cell, double width) {
    RowGeometry& rows = model_->rows;
    if (rows.row(path).kind != RowGeometry::Kind::Estimated) return;
    rows.measure(path, std::max(0.0, cell.fittingHeight(width)));
}

void TableView::configureSeparator(TableViewCell& cell, IndexPath path) {
    bool visible = separatorStyle_ == SeparatorStyle::SingleLine;
    const bool last = path.row == geometry().rowCount(path.section) - 1;
    // In the grouped styles the last row of a section has no line below it.
    if (style_ != Style::Plain && last) visible = false;
    cell.setSeparator(visible, separatorColor_, separatorInset_);
    if (style_ == Style::InsetGrouped) {
        const bool first = path.row == 0;
        // A first row gets the upper corners, a last row the lower ones, and a lone row all four.
        // The rows between are set back to square, as their cells may have served at an end
        // before.
        unsigned corners = 0;
        if (first) corners |= RectCorner::TopLeft | RectCorner::TopRight;
        if (last) corners |= RectCorner::BottomLeft | RectCorner::BottomRight;
        cell.layer().setCornerRadius(corners ? insetGroupedRadius : 0);
        cell.layer().setMaskedCorners(corners ? corners : RectCorner::AllCorners);
        cell.setClipsToBounds(corners != 0);
    }
}

void TableView::layoutCells() {
    const RowGeometry& rows = geometry();
    const double top = contentOffset().y;
    const double height = bounds().size.height;
    if (bounds().size.width <= 0 || height <= 0) {
        // Loops over a copy, because enqueue calls the delegate, which may reload and change
        // visible_ in the middle of the loop.
        for (auto& [path, cell] : std::map(visible_)) enqueue(path, cell);
        visible_.clear();
        return;
    }
    // Rows leaving the view give up their cells first, so the rows coming in can reuse them.
    std::set<IndexPath> wanted;
    for (auto path = rows.firstRowAtOrBelow(top); path && rows.rowTop(*path) < top + height; path = rows.nextRow(*path)) {
        wanted.insert(*path);
    }
    releaseUnwanted(visible_, wanted, [this](IndexPath path, const auto& cell) { enqueue(path, cell); });
    double shownTop = top;
    std::vector<IndexPath> appearing;
    std::set<IndexPath> shown;
    // Walks the rows again, now measuring them. The condition reads the row tops afresh at each
    // step, so taller rows end the walk sooner and shorter ones bring in more rows than the first
    // walk found.
    for (auto path = rows.firstRowAtOrBelow(shownTop); path && rows.rowTop(*path) < shownTop + height; path = rows.nextRow(*path)) {
        auto found = visible_.find(*path);
        std::shared_ptr<TableViewCell> cell;
        if (found != visible_.end()) {
            cell = found->second;
        } else {
            cell = makeCell(*path);
            visible_[*path] = cell;
            appearing.push_back(*path);
        }
        const double before = rows.rowHeight(*path);
        const double y = rows.rowTop(*path);
        measure(*path, *cell, cellWidth());
        // A row measured above the top pushes what is in view down; keep the view still.
        if (y < shownTop && rows.rowHeight(*path) != before) {
            // A row at y 80 estimated at 44 that measures 60, with the top at 100, shifts the
            // content by 16, and the walk goes on from a top of 116.
            const double delta = rows.rowHeight(*path) - before;
            shiftContent(delta);
            shownTop += delta;
        }
        shown.insert(*path);
    }
    // Measuring may have pushed some rows of the first walk out of view; their cells go back now.
    releaseUnwanted(visible_, shown, [this](IndexPath path, const auto& cell) { enqueue(path, cell); });
    const double x = cellX();
    const double width = cellWidth();
    // Frames are set only after all measuring is done, since a height found late in the walk moves
    // the rows below it. Selection and swipe offset belong to the path and not to the cell, so
    // they are applied again in each layout.
    for (auto& [path, cell] : visible_) {
        cell->setFrame({x, rows.rowTop(path), width, rows.rowHeight(path)});
        configureSeparator(*cell, path);
        cell->setSelected(selected_ == path, false);
        if (auto offset = swipeActions_->offsetOf(path)) cell->setSwipeOffset(*offset);
    }
    const auto d = delegate();
    for (const IndexPath& path : appearing) {
        // Looked up again for each row, as willDisplay may have changed the visible cells since
        // the walk.
        auto cell = visible_.find(path);
        if (cell == visible_.end()) continue;
        const auto arriving =
            std::find_if(arriving_.begin(), arriving_.end(), [&](const auto& entry) { return entry.first == path; });
        if (arriving != arriving_.end()) animateArrival(*cell->second, arriving->second);
        if (d) d->willDisplay(*this, *cell->second, path);
    }
    // Arrivals whose rows did not come into view in this layout are dropped, so they do not slide
    // in later when scrolled to.
    arriving_.clear();
}

void TableView::animateArrival(TableViewCell& cell, RowAnimation animation) {
    if (animation == RowAnimation::None) return;
    const Rect rest = cell.frame();
    if (const auto start = slideFrame(rest, animation, bounds().size.width)) {
        // Puts the cell at its starting place at once, even when the layout itself runs inside an
        // animation.
        View::performWithoutAnimation([&] { cell.setFrame(*start); });
        View::animate(rowAnimationDuration, [&] { cell.setFrame(rest); });
        return;
    }
    // The other kinds do not slide; the cell fades in where it is.
    cell.setAlpha(0);
    View::animate(rowAnimationDuration, [&] { cell.setAlpha(1); });
}

void TableView::placeSectionView(const std::shared_ptr<View>& view, const Rect& frame, bool isTitle) {
    if (!view) return;
    if (view->superview() != this) addSubview(view);
    // An empty frame hides the view but leaves it in the table. headerViewForSection and
    // footerViewForSection take hidden to mean out of sight.
    view->setHidden(frame.isEmpty());
    view->setFrame(frame);
    if (isTitle && !view->subviews().empty()) {
        view->subviews().front()->setFrame(
            Rect(0, 0, frame.size.width, frame.size.height).inset({0, titleMargin, 0, titleMargin}));
    }
}

void TableView::layoutSupplementaryViews() {
    Model& m = *model_;
    const Rect visible(contentOffset(), bounds().size);
    const double stickTop = contentOffset().y + adjustedContentInset().top;
    const double width = bounds().size.width;
    for (int s = 0; s < m.rows.sectionCount(); ++s) {
        const Model::SectionViews& section = m.sections[s];
        const double start = m.rows.sectionTop(s);
        const double header = m.rows.headerHeight(s);
        const double rowsEnd = m.rows.sectionRowsEnd(s);
        if (section.headerView) {
            // For a section from 100 whose rows end at 500, with a header of 28, a top of 50 gives
            // y 100, a top of 300 gives 300, and a top of 490 gives 472, so the section's end
            // pushes the header out. The max keeps the upper bound from falling below the lower
            // one, which std::clamp requires.
            double y = start;
            // Plain tables keep the header of the section in view pinned to the top.
            if (style_ == Style::Plain) y = std::clamp(stickTop, start, std::max(start, rowsEnd - header));
            const Rect frame(0, y, width, header);
            placeSectionView(section.headerView, frame.intersects(visible) ? frame : Rect(0, y, width, 0),
                             section.headerIsTitle);
            // A pinned header overlaps the rows that scroll beneath it, so it has to be in front
            // of the cells.
            if (style_ == Style::Plain && !frame.isEmpty()) bringSubviewToFront(section.headerView.get());
        }
        if (section.footerView) {
            const Rect frame(0, rowsEnd, width, m.rows.footerHeight(s));
            placeSectionView(section.footerView, frame.intersects(visible) ? frame : Rect(0, rowsEnd, width, 0),
                             section.footerIsTitle);
        }
    }
    if (tableFooterView_) {
        const double height = tableFooterView_->frame().size.height;
        // The table footer takes the last part of the content: with a content height of 1000 and a
        // footer of 60 it starts at 940.
        tableFooterView_->setFrame({0, m.rows.contentHeight() - height, width, height});
    }
    if (backgroundView_) {
        // Moves with the content offset, so the background fills the view and does not scroll
        // away.
        backgroundView_->setFrame(visible);
        sendSubviewToBack(backgroundView_.get());
    }
}

// ---- lookups ----------------------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::cellForRowAt(IndexPath indexPath) {
    // model() first notices changed data and asks for a layout, and layoutIfNeeded then brings
    // visible_ up to date before it is read. A valid row that is out of view has no cell and gives
    // null. The lookups below follow the same order.
    model();
    layoutIfNeeded();
    if (!isValid(indexPath)) return nullptr;
    return visibleCellAt(visible_, indexPath);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    model();
    layoutIfNeeded();
    return visibleCellList(visible_);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    model();
    layoutIfNeeded();
    return visiblePaths(visible_);
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) {
    model();
    // Tested against the table's width and not the cells', so a point in the side margin of an
    // inset grouped table still finds its row.
    if (point.x < 0 || point.x >= bounds().size.width) return std::nullopt;
    return geometry().rowAt(point.y);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    return visiblePathOf(visible_, cell);
}

Rect TableView::rectForRow(IndexPath indexPath) {
    model();
    if (!isValid(indexPath)) return {};
    // For a row not yet measured this rests on estimates, its own and those of rows above it, and
    // can change after a layout.
    return {cellX(), geometry().rowTop(indexPath), cellWidth(), geometry().rowHeight(indexPath)};
}

Rect TableView::rectForHeaderInSection(int section) {
    const RowGeometry& rows = model().rows;
    if (section < 0 || section >= rows.sectionCount()) return {};
    return {0, rows.sectionTop(section), bounds().size.width, rows.headerHeight(section)};
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
    model();
    layoutIfNeeded();
    if (section < 0 || section >= static_cast<int>(model_->sections.size())) return nullptr;
    auto view = model_->sections[section].headerView;
    return view && !view->isHidden() ? view : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
    model();
    layoutIfNeeded();
    if (section < 0 || section >= static_cast<int>(model_->sections.size())) return nullptr;
    auto view = model_->sections[section].footerView;
    return view && !view->isHidden() ? view : nullptr;
}

void TableView::scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated) {
    model();
    if (!isValid(indexPath)) return;
    // Rows measured as they come into view move the rows after them, the target too: scroll again
    // with what each pass measured until the row stays put. An animated scroll aims once.
    for (int pass = 0; pass < 4; ++pass) {
        const Rect row = rectForRow(indexPath);
        scrollToRect(row, position, animated);
        if (animated) return;
        // Laid out at once and not at the next pass, since the rows at the new offset must be
        // measured before the target can be compared.
        layoutSubviews();
        if (rectForRow(indexPath) == row) return;
    }
}

void TableView::scrollToRect(const Rect& row, ScrollPosition position, bool animated) {
    const EdgeInsets inset = adjustedContentInset();
    const double visible = bounds().size.height - inset.top - inset.bottom;
    Point target = contentOffset();
    // The limits used for clamping below depend on the content size, so it is set from the present
    // row heights first.
    setContentSize({bounds().size.width, geometry().contentHeight()});
    // In a view 600 high with insets of 50 above and 30 below, a row from 1000 to 1044 gives an
    // offset of 950 for Top, 712 for Middle and 474 for Bottom. None leaves the target to
    // scrollRectToVisible.
    switch (position) {
    case ScrollPosition::Top: target.y = row.minY() - inset.top; break;
    case ScrollPosition::Middle: target.y = row.midY() - inset.top - visible / 2; break;
    case ScrollPosition::Bottom: target.y = row.maxY() + inset.bottom - bounds().size.height; break;
    case ScrollPosition::None: scrollRectToVisible(row, animated); return;
    }
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    target.y = std::clamp(target.y, lo.y, hi.y);
    setContentOffset(target, animated);
}

// ---- data changes -----------------------------------------------------------------------------

void TableView::reloadData() {
    for (auto& [path, cell] : std::map(visible_)) enqueue(path, cell);
    visible_.clear();
    // Loops over a copy, since finishLeaving erases from the list.
    for (const auto& cell : std::vector(leaving_)) finishLeaving(cell);
    selected_.reset();
    closeSwipeActions(false);
    invalidateModel();
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
    if (modelDirty_) return;
    RowGeometry& rows = model().rows;
    for (const IndexPath& path : indexPaths) {
        if (!isValid(path)) continue;
        RowGeometry::Row row = newRow(*this, path);
        // A measured row keeps its height until it is measured again.
        if (row.kind == RowGeometry::Kind::Estimated && rows.row(path).kind == RowGeometry::Kind::Measured) {
            // A row measured at 72 stays at 72 and does not fall back to an estimate of 44, so the
            // rows below it do not jump twice.
            row.height = rows.rowHeight(path);
        }
        rows.setRow(path, row);
        if (auto found = visible_.find(path); found != visible_.end()) {
            auto cell = found->second;
            // Without an entry in visible_ the next layout asks the data source for this row's
            // cell again.
            visible_.erase(found);
            enqueue(path, cell);
        }
        if (animation != RowAnimation::None) arriving_.emplace_back(path, animation);
    }
    rowsChanged();
}

void TableView::shiftVisibleCells(const std::function<std::optional<IndexPath>(IndexPath)>& map, RowAnimation animation) {
    // Cells are gathered in a new map, as moving them in place could overwrite one not yet moved:
    // when row 3 becomes 4, the old row 4 may still be there.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [path, cell] : std::map(visible_)) {
        if (auto to = map(path)) moved[*to] = cell;
        else retire(path, cell, animation);
    }
    visible_ = std::move(moved);
    // The map gives nothing for a deleted row, so its selection goes with it.
    if (selected_) selected_ = map(*selected_);
    pressHighlighter_->renumber(map);
}

void TableView::insertRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
    applyRowChanges(indexPaths, {}, animation);
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
    applyRowChanges({}, indexPaths, animation);
}

// Deleted paths are in the old numbering, inserted ones in the new, as on the phone. A change
// that does not add up to the data source's new counts reloads everything instead of failing.
void TableView::applyRowChanges(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted,
                                RowAnimation animation) {
    // The swiped row is kept under its old number, so it closes before the numbering changes.
    closeSwipeActions(false);
    if (modelDirty_) return;
    Model& m = *model_;
    const auto source = dataSource();
    const int sections = m.rows.sectionCount();
    const int newSections = source ? std::max(0, source->numberOfSections(*this)) : 0;
    std::vector<int> oldCounts;
    for (int s = 0; s < sections; ++s) oldCounts.push_back(m.rows.rowCount(s));
    const IndexChanges changes(std::move(oldCounts), inserted, deleted);
    bool consistent = newSections == sections && changes.pathsValid();
    // source is not null inside this loop: without a data source newSections is 0, which matches
    // only a model with no sections to visit.
    for (int s = 0; consistent && s < sections; ++s) {
        // A section of 5 rows with 2 inserted and 1 deleted has to have 6 in the data source.
        if (!changes.agrees(s, source->numberOfRowsInSection(*this, s))) consistent = false;
    }
    if (!consistent) {
        warnOnce(tableSaidInconsistent, "row changes do not match the data source's counts; reloading everything");
        reloadData();
        return;
    }
    // newToOld[s][row]: the old row a new row came from, -1 for an inserted row.
    std::vector<std::vector<int>> newToOld(sections);
    // Deleting row 1 of four and inserting a row at 0 gives -1, 0, 2, 3.
    for (int s = 0; s < sections; ++s) newToOld[s] = changes.newToOld(s);
    RowGeometry after = m.rows.afterRowChanges(newToOld, [&](IndexPath path) {
        if (animation != RowAnimation::None) arriving_.emplace_back(path, animation);
        return newRow(*this, path);
    });
    // The cells move while m.rows still has the old numbering; the new geometry was built beside
    // it and replaces it only afterwards.
    shiftVisibleCells(changes.mapping(), animation);
    m.rows = std::move(after);
    rowsChanged();
}

void TableView::reloadSections(const std::vector<int>& sections, RowAnimation animation) {
    const std::set<int> reloaded(sections.begin(), sections.end());
    if (modelDirty_) return;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> keep;
    // Sections left alone keep their measured heights and their cells.
    const RowGeometry before = model_->rows;
    // Cells of reloaded sections go back to the pool, and the others wait in keep while the model
    // is rebuilt.
    for (auto& [path, cell] : std::map(visible_)) {
        if (reloaded.contains(path.section)) {
            enqueue(path, cell);
            if (animation != RowAnimation::None) arriving_.emplace_back(path, animation);
        } else {
            keep[path] = cell;
        }
    }
    visible_.clear();
    const auto selected = selected_;
    rebuildModel();
    RowGeometry& rows = model_->rows;
    // With another number of sections the old section numbers no longer tell which rows are the
    // same, so no cell and no selection is kept.
    if (rows.sectionCount() != before.sectionCount()) {
        for (auto& [path, cell] : keep) enqueue(path, cell);
        selected_.reset();
        rowsChanged();
        return;
    }
    rows.keepRowsOf(before, reloaded);
    for (auto& [path, cell] : keep) {
        // A section that was not named may still have fewer rows now, so a kept cell returns only
        // if its path exists.
        if (isValid(path)) visible_[path] = cell;
        else enqueue(path, cell);
    }
    selected_ = selected && !reloaded.contains(selected->section) && isValid(*selected) ? selected : std::nullopt;
    rowsChanged();
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // The changes are not collected: each insert or delete inside is checked against the data
    // source as it runs, and a mismatch there reloads everything. The completion comes later on
    // the main queue and gets true.
    if (updates) updates();
    if (completion) core::DispatchQueue::main().async([completion = std::move(completion)] { completion(true); });
}

void TableView::endUpdates() {
    if (modelDirty_) return;
    // Rows in view are measured again, which lets a cell whose content changed take its new
    // height. Rows out of view keep the heights they have.
    for (const auto& [path, cell] : visible_) model_->rows.forgetMeasurement(path);
    rowsChanged();
}

// ---- selection --------------------------------------------------------------------------------

void TableView::setSelectedLook(IndexPath path, bool selected, bool animated) {
    // A row out of view has no cell to change; layoutCells gives it the right look when it comes
    // in.
    if (auto found = visible_.find(path); found != visible_.end()) found->second->setSelected(selected, animated);
}

// Selects without telling the delegate, unlike tapRow. No path means deselecting, and a path that
// does not exist changes nothing.
void TableView::selectRow(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position) {
    model();
    if (!indexPath) {
        if (selected_) deselectRow(*selected_, animated);
        return;
    }
    if (!isValid(*indexPath)) return;
    if (selected_ && *selected_ != *indexPath) setSelectedLook(*selected_, false, animated);
    selected_ = indexPath;
    setSelectedLook(*indexPath, true, animated);
    if (position != ScrollPosition::None) scrollToRow(*indexPath, position, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    // Asking to deselect a row that is not the selected one leaves the selection alone.
    if (selected_ != indexPath) return;
    selected_.reset();
    setSelectedLook(indexPath, false, animated);
}

bool TableView::tapRow(IndexPath indexPath) {
    model();
    if (!allowsSelection_ || !isValid(indexPath)) return false;
    // The delegate's callbacks may drop the last reference to the table, so it is held until the
    // end of the call.
    const auto keep = weak_from_this().lock();
    const auto d = delegate();
    // The delegate can send the selection to another row or refuse it by giving none. Its answer
    // is checked again, as it may name a row that does not exist.
    const auto target = d ? d->willSelectRowAt(*this, indexPath) : std::optional(indexPath);
    if (!target || !isValid(*target)) return false;
    if (selected_ && *selected_ != *target) {
        const IndexPath previous = *selected_;
        // Emptied before the delegate hears of it, so during didDeselectRowAt the table has no
        // selected row.
        selected_.reset();
        setSelectedLook(previous, false, false);
        if (d) d->didDeselectRowAt(*this, previous);
    }
    selected_ = target;
    setSelectedLook(*target, true, false);
    if (d) d->didSelectRowAt(*this, *target);
    return true;
}

void TableView::handleTap() {
    if (tap_->state() != GestureRecognizerState::Ended || touchStoppedScrolling()) return;
    // With a row swiped open, the tap only closes it and selects nothing.
    if (swipeActions_->openRow()) {
        closeSwipeActions(true);
        return;
    }
    // The press ends as the finger lifts, before the row is selected.
    pressHighlighter_->release(true);
    if (auto path = indexPathForRow(tap_->locationIn(this))) tapRow(*path);
}

// ---- swipe actions ------------------------------------------------------------------------------

bool TableView::revealSwipeActions(IndexPath indexPath, SwipeEdge edge) { return swipeActions_->reveal(indexPath, edge); }

bool TableView::performSwipeAction(IndexPath indexPath, std::string_view title, SwipeEdge edge) {
    return swipeActions_->perform(indexPath, title, edge);
}

// Does nothing while no row is open, so reloads and row changes can call it without asking first.
void TableView::closeSwipeActions(bool animated) { swipeActions_->close(animated); }

std::optional<IndexPath> TableView::indexPathForSwipedRow() const { return swipeActions_->openRow(); }

std::vector<std::shared_ptr<View>> TableView::swipeActionButtons() const { return swipeActions_->buttons(); }

} // namespace ui
