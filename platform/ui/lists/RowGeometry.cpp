/*
 * Converts between content offsets and rows by keeping two running sums apart: row heights in the
 * tree, and section headers and footers in chromeBefore. A position is the table header's height
 * plus both sums, and lookups go the other way by finding the section first and then the row. Rows
 * of all sections lie in one flat array, with firstFlat marking where each begins. A change to one
 * row's height updates the tree in place, while a change to the number of rows needs reindex.
 */
#include "platform/ui/lists/RowGeometry.h"

#include <algorithm>

#include "platform/ui/views/View.h"

namespace ui {

void RowGeometry::reset(std::vector<Section> sections, std::vector<Row> rows) {
    sections_.clear();
    for (const Section& section : sections) sections_.push_back({section, 0, 0});
    rows_ = std::move(rows);
    reindex();
}

void RowGeometry::setTableHeaderView(std::shared_ptr<View> view) { tableHeader_ = std::move(view); }

void RowGeometry::setTableFooterView(std::shared_ptr<View> view) { tableFooter_ = std::move(view); }

// Read from the frame at each call and kept out of the stored sums, so resizing the view needs no
// reindex.
double RowGeometry::tableHeaderHeight() const { return tableHeader_ ? tableHeader_->frame().size.height : 0; }

double RowGeometry::tableFooterHeight() const { return tableFooter_ ? tableFooter_->frame().size.height : 0; }

void RowGeometry::reindex() {
    int flat = 0;
    double chrome = 0;
    for (Placed& s : sections_) {
        s.firstFlat = flat;
        s.chromeBefore = chrome;
        flat += s.sizes.rows;
        chrome += s.sizes.header + s.sizes.footer;
    }
    std::vector<double> heights;
    heights.reserve(rows_.size());
    for (const Row& row : rows_) heights.push_back(row.height);
    tree_.build(heights);
}

bool RowGeometry::contains(IndexPath path) const {
    return path.section >= 0 && path.section < sectionCount() && path.row >= 0 && path.row < sections_[path.section].sizes.rows;
}

double RowGeometry::sectionTop(int section) const {
    // One past the last section is allowed, so callers can ask where the sections end.
    if (section >= sectionCount()) return contentHeight() - tableFooterHeight();
    const Placed& s = sections_[section];
    return tableHeaderHeight() + s.chromeBefore + tree_.prefix(s.firstFlat);
}

double RowGeometry::rowTop(IndexPath path) const {
    const Placed& s = sections_[path.section];
    return tableHeaderHeight() + s.chromeBefore + s.sizes.header + tree_.prefix(s.firstFlat + path.row);
}

double RowGeometry::sectionRowsEnd(int section) const {
    const Placed& s = sections_[section];
    // The difference of the two prefixes is the height of this section's rows alone.
    return sectionTop(section) + s.sizes.header + tree_.prefix(s.firstFlat + s.sizes.rows) - tree_.prefix(s.firstFlat);
}

double RowGeometry::contentHeight() const {
    double height = tableHeaderHeight() + tableFooterHeight() + tree_.prefix(static_cast<int>(rows_.size()));
    if (!sections_.empty()) {
        const Placed& last = sections_.back();
        height += last.chromeBefore + last.sizes.header + last.sizes.footer;
    }
    return height;
}

std::optional<IndexPath> RowGeometry::firstRowAtOrBelow(double y) const {
    const int count = sectionCount();
    if (count == 0) return std::nullopt;
    // The last section starting at or above y.
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        // Rounds up: with lo 0 and hi 1, a mid of 0 would leave lo unchanged and loop forever.
        const int mid = (lo + hi + 1) / 2;
        if (sectionTop(mid) <= y) lo = mid;
        else hi = mid - 1;
    }
    for (int s = lo; s < count; ++s) {
        const Placed& section = sections_[s];
        if (section.sizes.rows == 0) continue;
        const double rowsStart = rowTop({s, 0});
        // Takes headers and footers out of y, as the tree knows only rows. With 30-point headers,
        // no footers and 40-point rows, two of them in section 0, section 1's rows start at 140; y
        // = 150 gives 10 + 80 = 90, which is flat row 2, row 0 of section 1.
        const double within = std::max(0.0, y - rowsStart) + tree_.prefix(section.firstFlat);
        // A y inside the footer would run on into the next section's rows, so the result is held
        // within this one.
        const int flat = std::clamp(tree_.rowAt(within), section.firstFlat, section.firstFlat + section.sizes.rows - 1);
        const IndexPath path{s, flat - section.firstFlat};
        if (rowTop(path) + rowHeight(path) > y || s == count - 1) return path;
        return nextRow(path);
    }
    return std::nullopt;
}

std::optional<IndexPath> RowGeometry::rowAt(double y) const {
    auto path = firstRowAtOrBelow(y);
    if (!path) return std::nullopt;
    const double top = rowTop(*path);
    // The candidate may start below y when y is in a header, or end above it; the bottom edge
    // belongs to what follows.
    if (y < top || y >= top + rowHeight(*path)) return std::nullopt;
    return path;
}

std::optional<IndexPath> RowGeometry::nextRow(IndexPath path) const {
    if (path.row + 1 < sections_[path.section].sizes.rows) return IndexPath{path.section, path.row + 1};
    for (int s = path.section + 1; s < sectionCount(); ++s) {
        if (sections_[s].sizes.rows > 0) return IndexPath{s, 0};
    }
    return std::nullopt;
}

void RowGeometry::setRow(IndexPath path, Row row) {
    const int flat = flatIndex(path);
    // The tree takes the difference, so this must come before the old height is overwritten.
    tree_.add(flat, row.height - rows_[flat].height);
    rows_[flat] = row;
}

void RowGeometry::measure(IndexPath path, double height) {
    const int flat = flatIndex(path);
    // Fixed heights stand as given, and a measured row keeps its height until the measurement is
    // forgotten.
    if (rows_[flat].kind != Kind::Estimated) return;
    const double delta = height - rows_[flat].height;
    rows_[flat] = {height, Kind::Measured};
    if (delta != 0) tree_.add(flat, delta);
}

void RowGeometry::forgetMeasurement(IndexPath path) {
    Row& row = rows_[flatIndex(path)];
    // The last height stays as the estimate, so offsets do not move until a new measurement
    // arrives.
    if (row.kind == Kind::Measured) row.kind = Kind::Estimated;
}

void RowGeometry::forgetMeasurements() {
    for (Row& row : rows_) {
        if (row.kind == Kind::Measured) row.kind = Kind::Estimated;
    }
}

RowGeometry RowGeometry::afterRowChanges(const std::vector<std::vector<int>>& newToOld,
                                         const std::function<Row(IndexPath)>& inserted) const {
    RowGeometry after = *this;
    after.rows_.clear();
    for (int s = 0; s < sectionCount(); ++s) {
        const std::vector<int>& rows = newToOld[s];
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            // sections_ still has the old numbering here, while the path given to inserted is in
            // the new one.
            after.rows_.push_back(rows[r] >= 0 ? rows_[sections_[s].firstFlat + rows[r]] : inserted({s, r}));
        }
        after.sections_[s].sizes.rows = static_cast<int>(rows.size());
    }
    after.reindex();
    return after;
}

void RowGeometry::keepRowsOf(const RowGeometry& before, const std::set<int>& reloaded) {
    const int sections = std::min(sectionCount(), before.sectionCount());
    for (int s = 0; s < sections; ++s) {
        // Rows are matched by position, so a differing count leaves no way to tell which height
        // belongs to which row.
        if (reloaded.contains(s) || before.sections_[s].sizes.rows != sections_[s].sizes.rows) continue;
        const auto from = before.rows_.begin() + before.sections_[s].firstFlat;
        std::copy(from, from + sections_[s].sizes.rows, rows_.begin() + sections_[s].firstFlat);
    }
    reindex();
}

} // namespace ui
