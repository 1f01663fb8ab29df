#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/lists/IndexPath.h"

namespace ui {

// The cells a list shows, by index path, and the lookups its public queries answer from them.
template <typename Cell>
using VisibleCells = std::map<IndexPath, std::shared_ptr<Cell>>;

template <typename Cell>
std::shared_ptr<Cell> visibleCellAt(const VisibleCells<Cell>& visible, IndexPath path) {
    auto found = visible.find(path);
    return found == visible.end() ? nullptr : found->second;
}

template <typename Cell>
std::vector<std::shared_ptr<Cell>> visibleCellList(const VisibleCells<Cell>& visible) {
    std::vector<std::shared_ptr<Cell>> cells;
    for (const auto& [path, cell] : visible) cells.push_back(cell);
    return cells;
}

template <typename Cell>
std::vector<IndexPath> visiblePaths(const VisibleCells<Cell>& visible) {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible) paths.push_back(path);
    return paths;
}

template <typename Cell>
std::optional<IndexPath> visiblePathOf(const VisibleCells<Cell>& visible, const Cell& cell) {
    for (const auto& [path, shown] : visible) {
        if (shown.get() == &cell) return path;
    }
    return std::nullopt;
}

// Takes every view whose key `wanted` lacks out of `shown`, then hands it to `leave(key, view)`;
// the map no longer holds it by then.
template <typename Key, typename V, typename Leave>
void releaseUnwanted(std::map<Key, std::shared_ptr<V>>& shown, const std::set<Key>& wanted, Leave&& leave) {
    // Take every leaving view out first: `leave` tells the delegate, which may reload the data and
    // so change `shown` under a walk that is still going.
    std::vector<std::pair<Key, std::shared_ptr<V>>> leaving;
    for (auto it = shown.begin(); it != shown.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        leaving.emplace_back(it->first, it->second);
        it = shown.erase(it);
    }
    for (auto& [key, view] : leaving) leave(key, view);
}

} // namespace ui
