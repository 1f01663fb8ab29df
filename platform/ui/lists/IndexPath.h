#pragma once

#include <compare>
#include <cstddef>
#include <functional>

namespace ui {

// A place in a sectioned list: the section and the row (or item) inside it. Ordered by section,
// then row.
struct IndexPath {
    int section = 0;
    int row = 0;

    // Collection views call the row an item.
    int item() const { return row; }
    static IndexPath forItem(int item, int section) { return {section, item}; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
};

struct IndexPathHash {
    std::size_t operator()(const IndexPath& p) const {
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.row));
    }
};

} // namespace ui
