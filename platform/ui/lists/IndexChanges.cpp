/*
 * Turns a batch of row edits into per-section sets and answers from them how old and new row
 * numbers correspond. The constructor sorts each path into the set of its section or marks the
 * batch invalid; newToOld rebuilds a section from those sets, and mapping inverts that result into
 * a table for lookups by old path. Check pathsValid first, then agrees for every section, before
 * asking for either direction, since the insert positions are not checked again.
 */
#include "platform/ui/lists/IndexChanges.h"

#include <utility>

namespace ui {

IndexChanges::IndexChanges(std::vector<int> oldCounts, const std::vector<IndexPath>& inserted,
                           const std::vector<IndexPath>& deleted)
    : oldCounts_(std::move(oldCounts)), gone_(oldCounts_.size()), added_(oldCounts_.size()) {
    const int sections = static_cast<int>(oldCounts_.size());
    for (const IndexPath& p : deleted) {
        if (p.section < 0 || p.section >= sections || p.row < 0 || p.row >= oldCounts_[p.section]) valid_ = false;
        else gone_[p.section].insert(p.row);
    }
    // A row has no upper bound here, because the limit depends on the whole batch; agrees tests it
    // later. Sets drop duplicates, so a path given twice counts once.
    for (const IndexPath& p : inserted) {
        if (p.section < 0 || p.section >= sections || p.row < 0) valid_ = false;
        else added_[p.section].insert(p.row);
    }
}

int IndexChanges::newCount(int section) const {
    return oldCounts_[section] - static_cast<int>(gone_[section].size()) + static_cast<int>(added_[section].size());
}

bool IndexChanges::agrees(int section, int reportedCount) const {
    const int expected = newCount(section);
    if (reportedCount != expected) return false;
    for (int row : added_[section]) {
        if (row >= expected) return false;
    }
    return true;
}

// With 4 old rows, row 1 deleted and new row 0 inserted, the survivors are 0, 2, 3 and the result
// is -1, 0, 2, 3.
std::vector<int> IndexChanges::newToOld(int section) const {
    std::vector<int> rows;
    for (int r = 0; r < oldCounts_[section]; ++r) {
        if (!gone_[section].contains(r)) rows.push_back(r);
    }
    // The set runs in ascending order, so each insert lands at its final position and later ones
    // do not move it.
    for (int row : added_[section]) rows.insert(rows.begin() + row, -1);
    return rows;
}

IndexChanges::Mapping IndexChanges::mapping() const {
    Mapping mapping;
    const int sections = static_cast<int>(oldCounts_.size());
    mapping.oldToNew_.resize(sections);
    for (int s = 0; s < sections; ++s) {
        const std::vector<int> rows = newToOld(s);
        // Deleted rows never turn up in newToOld, so they keep this -1, which the lookup reports
        // as none.
        mapping.oldToNew_[s].assign(oldCounts_[s], -1);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            if (rows[r] >= 0) mapping.oldToNew_[s][rows[r]] = r;
        }
    }
    return mapping;
}

std::optional<IndexPath> IndexChanges::Mapping::operator()(IndexPath before) const {
    if (before.section < 0 || before.row < 0 || before.section >= static_cast<int>(oldToNew_.size()) ||
        before.row >= static_cast<int>(oldToNew_[before.section].size())) {
        return std::nullopt;
    }
    const int row = oldToNew_[before.section][before.row];
    if (row < 0) return std::nullopt;
    return IndexPath{before.section, row};
}

} // namespace ui
