#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ReusePool.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/SwipeActionsConfiguration.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/lists/VisibleCells.h"

namespace ui {

class PressHighlighter;
class RowGeometry;
class SwipeActions;
class TableView;
class TapGestureRecognizer;

enum class TableViewStyle { Plain, Grouped, InsetGrouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class SwipeEdge { Leading, Trailing };

// What the table shows. Rows are editable (a trailing swipe offers "Delete", which calls commit)
// only where canEditRowAt says so.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView& /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual bool canEditRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) { return false; }
    virtual void commit(TableView& /*tableView*/, TableViewCellEditingStyle /*style*/, IndexPath /*indexPath*/) {}
};

// How the table looks and what a user's touch does; every method is optional. Heights default to
// the table's own properties, where automaticDimension means "as the content asks".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double heightForRowAt(TableView& tableView, IndexPath indexPath);
    virtual double estimatedHeightForRowAt(TableView& tableView, IndexPath indexPath);
    virtual double heightForHeaderInSection(TableView& tableView, int section);
    virtual double heightForFooterInSection(TableView& tableView, int section);
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& /*tableView*/, int /*section*/) { return nullptr; }
    // Another path selects that row instead; none keeps the tap from selecting.
    virtual std::optional<IndexPath> willSelectRowAt(TableView& /*tableView*/, IndexPath indexPath) { return indexPath; }
    virtual void didSelectRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
    virtual void didDeselectRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
    // A finger down on a row shows it pressed (as its cell's selection style draws it) until the
    // finger lifts, the touch is cancelled or it turns into a drag; false leaves the row as it is.
    virtual bool shouldHighlightRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) { return true; }
    virtual void didHighlightRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
    virtual void didUnhighlightRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
    virtual void willDisplay(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) {}
    virtual void didEndDisplaying(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) {}
    virtual std::shared_ptr<SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAt(TableView& /*tableView*/,
                                                                                                IndexPath /*indexPath*/) {
        return nullptr;
    }
    virtual std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(TableView& /*tableView*/,
                                                                                                 IndexPath /*indexPath*/) {
        return nullptr;
    }
    virtual TableViewCellEditingStyle editingStyleForRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButton(TableView& /*tableView*/, IndexPath /*indexPath*/) {
        return "Delete";
    }
};

// A vertical list of rows in sections, built from a data source and shown through reused cells:
// only the rows in view have cells, so a list of any length keeps about a screenful of them.
// Heights are fixed (rowHeight or the delegate's), or automatic: estimated until a row comes into
// view, then measured from its cell. Data is read lazily, at the next layout after reloadData;
// contentSize and the visible cells are current after layoutIfNeeded (which the queries below
// run themselves). Every lookup by index path is checked against the current counts.
class TableView : public ScrollView {
public:
    using Style = TableViewStyle;
    using RowAnimation = TableViewRowAnimation;
    using ScrollPosition = TableViewScrollPosition;
    using SeparatorStyle = TableViewCellSeparatorStyle;
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    static constexpr double automaticDimension = -1;
    static constexpr double defaultEstimatedRowHeight = 44;
    // How long inserted, deleted and reloaded rows take to fade or slide.
    static constexpr double rowAnimationDuration = 0.3;
    // Width of a revealed swipe action button (wider for long titles).
    static constexpr double swipeActionMinimumWidth = 74;

    explicit TableView(Style style = Style::Plain);
    TableView(const Rect& frame, Style style);
    ~TableView() override;

    Style style() const { return style_; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // The delegate also hears the scroll view's calls.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

    // ---- Cells --------------------------------------------------------------------------------
    template <typename Cell>
    void registerClass(const std::string& reuseIdentifier) {
        static_assert(std::is_base_of_v<TableViewCell, Cell>);
        registerCell(reuseIdentifier, [](const std::string& identifier) -> std::shared_ptr<TableViewCell> {
            if constexpr (std::is_constructible_v<Cell, TableViewCellStyle, std::string>) {
                return std::make_shared<Cell>(TableViewCellStyle::Default, identifier);
            } else {
                return std::make_shared<Cell>();
            }
        });
    }
    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A waiting cell of that identifier (prepared for reuse) or a new one of the registered class;
    // none when nothing is registered or waiting under the identifier.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);

    // ---- Geometry ----------------------------------------------------------------------------
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    // A table shown whole inside a page that scrolls it (its own scrolling off): with this on, its
    // intrinsic height is that of all its rows, each measured for the width the layout gives the
    // table, so that one layout pass sizes the table and the page around it. Without it a height
    // that follows contentSize takes a pass for each screenful of rows measured. Off by default.
    bool showsAllRows() const { return showsAllRows_; }
    void setShowsAllRows(bool value);
    Size intrinsicContentSize() const override;
    Size intrinsicContentSizeForWidth(double width) const override;

    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets insets);

    // Scroll with the rows, above the first section and below the last; heights from their frames.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind the rows and stays put while they scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // ---- Data --------------------------------------------------------------------------------
    // Animations: Left, Right, Top and Bottom slide inserted and reloaded rows in from that side
    // and deleted rows out to it; the other kinds but None fade the new rows in.
    void reloadData();
    void reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
    void insertRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
    void reloadSections(const std::vector<int>& sections, RowAnimation animation);
    // Runs `updates` (inserts, deletes, reloads) and then, on the main queue, `completion`.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = nullptr);
    // Measures the rows in view again (after their content changed size).
    void beginUpdates() {}
    void endUpdates();

    int numberOfSections();
    // 0 for a section that does not exist.
    int numberOfRows(int section);

    // ---- Lookups (current after layout) ------------------------------------------------------
    // The cell shown for a row in view; none for rows out of view or out of range.
    std::shared_ptr<TableViewCell> cellForRowAt(IndexPath indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The row at a point in the table's (content) coordinates.
    std::optional<IndexPath> indexPathForRow(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // Empty for a row out of range.
    Rect rectForRow(IndexPath indexPath);
    Rect rectForHeaderInSection(int section);
    // The header or footer view shown for a section in view.
    std::shared_ptr<View> headerViewForSection(int section);
    std::shared_ptr<View> footerViewForSection(int section);

    void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);

    // ---- Selection ----------------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool value) { allowsSelection_ = value; }
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // From code: no delegate calls. A path out of range is ignored.
    void selectRow(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position);
    void deselectRow(IndexPath indexPath, bool animated);
    // As a tap on the row does: willSelect, select, didSelect. False when nothing was selected.
    bool tapRow(IndexPath indexPath);

    // ---- Swipe actions ------------------------------------------------------------------------
    // A horizontal drag across a row reveals its actions (the delegate's configuration, or
    // "Delete" for an editable row); the buttons then run them. These do the same from code.
    bool revealSwipeActions(IndexPath indexPath, SwipeEdge edge = SwipeEdge::Trailing);
    // Reveals the actions and runs the one titled `title`; false when the row has no such action.
    bool performSwipeAction(IndexPath indexPath, std::string_view title, SwipeEdge edge = SwipeEdge::Trailing);
    void closeSwipeActions(bool animated = true);
    std::optional<IndexPath> indexPathForSwipedRow() const;
    // The buttons of the revealed actions, first action first.
    std::vector<std::shared_ptr<View>> swipeActionButtons() const;

    void layoutSubviews() override;

private:
    struct Model;
    friend class SwipeActions;
    class PressRows;

    void init();
    Model& model();
    bool matchesDataSource();
    void rebuildModel();
    void invalidateModel();
    // The rows or their heights changed: lay out again (and, shown whole, measure again).
    void rowsChanged();
    // The height of every row, header and footer, each row not yet measured for `width` measured
    // now (with its cell in view, else one the data source fills and that then waits for reuse).
    double heightOfAllRows(double width);
    double automaticHeaderHeight(int section, bool header);
    std::shared_ptr<View> makeTitleView(const std::string& title, bool header);
    bool isValid(IndexPath path) const;
    // Where the rows lie, as last built (model() builds it first when the data changed).
    const RowGeometry& geometry() const;
    double cellX() const;
    // A cell's width in a table `tableWidth` wide; without it, in this table as it is now.
    double cellWidth(double tableWidth) const;
    double cellWidth() const;
    // The model, its row heights kept only if they were measured for a table `width` wide.
    Model& measuredFor(double width);
    void layoutCells();
    // Moves the content so that `row` (content coordinates) shows at `position`.
    void scrollToRect(const Rect& row, ScrollPosition position, bool animated);
    std::shared_ptr<TableViewCell> makeCell(IndexPath path);
    // Measures an estimated row with `cell`, `width` wide.
    void measure(IndexPath path, TableViewCell& cell, double width);
    void configureSeparator(TableViewCell& cell, IndexPath path);
    void endDisplaying(IndexPath path, const std::shared_ptr<TableViewCell>& cell);
    void enqueue(IndexPath path, const std::shared_ptr<TableViewCell>& cell);
    // Like enqueue, but a slide kind first moves the cell out of the list.
    void retire(IndexPath path, const std::shared_ptr<TableViewCell>& cell, RowAnimation animation);
    void finishLeaving(const std::shared_ptr<TableViewCell>& cell);
    void animateArrival(TableViewCell& cell, RowAnimation animation);
    void layoutSupplementaryViews();
    void placeSectionView(const std::shared_ptr<View>& view, const Rect& frame, bool isTitle);
    void shiftVisibleCells(const std::function<std::optional<IndexPath>(IndexPath)>& map, RowAnimation animation);
    void applyRowChanges(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted,
                         RowAnimation animation);
    void setSelectedLook(IndexPath path, bool selected, bool animated);
    void handleTap();

    Style style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    std::unordered_map<std::string, CellFactory> factories_;
    ReusePool<TableViewCell> pool_;
    VisibleCells<TableViewCell> visible_;
    std::unique_ptr<Model> model_;
    bool modelDirty_ = true;
    double laidOutWidth_ = -1;
    bool showsAllRows_ = false;
    // Rows to animate in when their cells appear at the next layout.
    std::vector<std::pair<IndexPath, RowAnimation>> arriving_;
    // Cells of deleted rows still sliding out; they go to the pool when the slide ends.
    std::vector<std::shared_ptr<TableViewCell>> leaving_;

    double rowHeight_ = automaticDimension;
    double estimatedRowHeight_ = automaticDimension;
    double sectionHeaderHeight_ = automaticDimension;
    double sectionFooterHeight_ = automaticDimension;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_;
    EdgeInsets separatorInset_{0, 16, 0, 0};
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;

    bool allowsSelection_ = true;
    std::optional<IndexPath> selected_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    std::shared_ptr<PressHighlighter> pressHighlighter_;

    std::shared_ptr<SwipeActions> swipeActions_;
};

} // namespace ui
