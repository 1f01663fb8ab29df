#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/lists/HeightTree.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

class View;

// Where a table's rows lie down its content: the height of every row (fixed, or estimated until
// its cell is measured), the header and footer heights of every section, and the table's own header
// and footer views above and below them all. Offsets come from a HeightTree, so a table of any
// length answers a lookup in log time.
// Paths given to it must be valid (see contains); sections in range.
class RowGeometry {
public:
    enum class Kind : std::uint8_t { Fixed, Estimated, Measured };
    struct Row {
        double height = 0;
        Kind kind = Kind::Fixed;
    };
    struct Section {
        int rows = 0;
        double header = 0;
        double footer = 0;
    };

    // Replaces the sections, and the rows of all of them one after the other.
    void reset(std::vector<Section> sections, std::vector<Row> rows);
    // The table's header and footer views; their heights are read from their frames as they stand.
    void setTableHeaderView(std::shared_ptr<View> view);
    void setTableFooterView(std::shared_ptr<View> view);

    int sectionCount() const { return static_cast<int>(sections_.size()); }
    int rowCount(int section) const { return sections_[section].sizes.rows; }
    bool contains(IndexPath path) const;
    double headerHeight(int section) const { return sections_[section].sizes.header; }
    double footerHeight(int section) const { return sections_[section].sizes.footer; }

    Row row(IndexPath path) const { return rows_[flatIndex(path)]; }
    double rowHeight(IndexPath path) const { return rows_[flatIndex(path)].height; }
    double rowTop(IndexPath path) const;
    // Where the section's header starts; past the last section, where the table's footer starts.
    double sectionTop(int section) const;
    // Where the section's last row ends (and its footer starts).
    double sectionRowsEnd(int section) const;
    double contentHeight() const;

    // The first row that reaches below `y`; the last row when none does.
    std::optional<IndexPath> firstRowAtOrBelow(double y) const;
    // The row that holds `y`; none in a header, a footer or past the rows.
    std::optional<IndexPath> rowAt(double y) const;
    // The row after `path`, across sections; none after the last.
    std::optional<IndexPath> nextRow(IndexPath path) const;

    // A row's new height and kind (its content was reloaded).
    void setRow(IndexPath path, Row row);
    // Takes the height a cell asked for; only an estimated row is measured.
    void measure(IndexPath path, double height);
    // A measured row goes back to estimated, to be measured again.
    void forgetMeasurement(IndexPath path);
    void forgetMeasurements();

    // The geometry after rows were inserted and deleted: newToOld[s][r] is the old row of section
    // s that new row r came from (its height goes along), -1 for an inserted row, whose height
    // `inserted` gives. Section headers, footers and the table's views stay.
    RowGeometry afterRowChanges(const std::vector<std::vector<int>>& newToOld,
                                const std::function<Row(IndexPath)>& inserted) const;
    // Sections not in `reloaded` that have as many rows as in `before` take back its row heights.
    void keepRowsOf(const RowGeometry& before, const std::set<int>& reloaded);

private:
    struct Placed {
        Section sizes;
        int firstFlat = 0;
        // Heights of every header and footer before this section.
        double chromeBefore = 0;
    };

    int flatIndex(IndexPath path) const { return sections_[path.section].firstFlat + path.row; }
    double tableHeaderHeight() const;
    double tableFooterHeight() const;
    void reindex();

    std::vector<Placed> sections_;
    std::vector<Row> rows_;
    HeightTree tree_;
    std::shared_ptr<View> tableHeader_;
    std::shared_ptr<View> tableFooter_;
};

} // namespace ui
