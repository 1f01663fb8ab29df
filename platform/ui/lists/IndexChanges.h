#pragma once

#include <optional>
#include <set>
#include <vector>

#include "platform/ui/lists/IndexPath.h"

namespace ui {

// One batch of inserted and deleted rows in a sectioned list: deleted paths in the old
// numbering, inserted ones in the new. Sections stay as they are.
class IndexChanges {
public:
    IndexChanges(std::vector<int> oldCounts, const std::vector<IndexPath>& inserted,
                 const std::vector<IndexPath>& deleted);

    // Every deleted path is an old row and every inserted one lies in an existing section.
    bool pathsValid() const { return valid_; }
    // The rows `section` has after the change.
    int newCount(int section) const;
    // The data source's new count for `section` is what the change leaves, and every row inserted
    // there fits in it. The lookups below need this of every section.
    bool agrees(int section, int reportedCount) const;
    // For each row of `section` after the change, the row it was before; -1 for an inserted row.
    std::vector<int> newToOld(int section) const;

    // Where a row from before the change is after it; none for a deleted row.
    class Mapping {
    public:
        std::optional<IndexPath> operator()(IndexPath before) const;

    private:
        friend class IndexChanges;
        std::vector<std::vector<int>> oldToNew_;
    };
    Mapping mapping() const;

private:
    std::vector<int> oldCounts_;
    std::vector<std::set<int>> gone_;
    std::vector<std::set<int>> added_;
    bool valid_ = true;
};

} // namespace ui
