#include "platform/ui/layout/cassowary/SolverRow.h"

#include <algorithm>

namespace ui::cassowary::detail {

namespace {
bool bySymbol(const Row::Cell& cell, Symbol symbol) { return cell.first < symbol; }
} // namespace

std::vector<Row::Cell>::iterator Row::find(Symbol symbol) {
    auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, bySymbol);
    return it != cells_.end() && it->first == symbol ? it : cells_.end();
}

std::vector<Row::Cell>::const_iterator Row::find(Symbol symbol) const {
    auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, bySymbol);
    return it != cells_.end() && it->first == symbol ? it : cells_.end();
}

double Row::coefficientFor(Symbol symbol) const {
    auto it = find(symbol);
    return it == cells_.end() ? 0.0 : it->second;
}

double Row::coefficientFor(Symbol symbol, std::uint32_t& hint) const {
    if (hint < cells_.size() && cells_[hint].first == symbol) return cells_[hint].second;
    auto it = find(symbol);
    if (it == cells_.end()) return 0.0;
    hint = static_cast<std::uint32_t>(it - cells_.begin());
    return it->second;
}

void Row::insert(Symbol symbol, double coefficient) {
    auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, bySymbol);
    if (it != cells_.end() && it->first == symbol) {
        it->second += coefficient;
        if (nearZero(it->second)) cells_.erase(it);
    } else if (!nearZero(coefficient)) {
        cells_.insert(it, Cell{symbol, coefficient});
    }
}

void Row::insert(const Row& other, double coefficient, CellChanges* changes) {
    constant_ += other.constant_ * coefficient;
    // Rows are merged many times per pivot; the buffer of the previous merge is reused.
    static thread_local std::vector<Cell> merged;
    merged.clear();
    merged.reserve(cells_.size() + other.cells_.size());
    auto mine = cells_.begin();
    auto theirs = other.cells_.begin();
    while (mine != cells_.end() || theirs != other.cells_.end()) {
        if (theirs == other.cells_.end() || (mine != cells_.end() && mine->first < theirs->first)) {
            merged.push_back(*mine++);
        } else if (mine == cells_.end() || theirs->first < mine->first) {
            const double value = theirs->second * coefficient;
            if (!nearZero(value)) {
                if (changes)
                    changes->added.push_back({theirs->first, value, static_cast<std::uint32_t>(merged.size())});
                merged.emplace_back(theirs->first, value);
            }
            ++theirs;
        } else {
            const double value = mine->second + theirs->second * coefficient;
            if (!nearZero(value)) merged.emplace_back(mine->first, value);
            else if (changes) changes->removed.push_back(mine->first);
            ++mine;
            ++theirs;
        }
    }
    // The merged cells become the row's, in the buffer they were merged into, unless that buffer
    // is far larger than the row: a merge into a long row (the objective) leaves its capacity with
    // the buffer, and handing it on to the short rows merged next would let every row of the
    // tableau keep that much.
    if (merged.capacity() > 2 * merged.size() + 64) cells_.assign(merged.begin(), merged.end());
    else cells_.swap(merged);
}

void Row::remove(Symbol symbol) {
    auto it = find(symbol);
    if (it != cells_.end()) cells_.erase(it);
}

void Row::reverseSign() {
    constant_ = -constant_;
    for (auto& cell : cells_) cell.second = -cell.second;
}

void Row::solveFor(Symbol symbol) {
    auto it = find(symbol);
    const double factor = -1.0 / it->second;
    cells_.erase(it);
    constant_ *= factor;
    for (auto& cell : cells_) cell.second *= factor;
}

void Row::solveFor(Symbol lhs, Symbol rhs) {
    insert(lhs, -1.0);
    solveFor(rhs);
}

void Row::substitute(Symbol symbol, const Row& row, CellChanges* changes) {
    auto it = find(symbol);
    if (it == cells_.end()) return;
    const double coefficient = it->second;
    cells_.erase(it);
    insert(row, coefficient, changes);
}

} // namespace ui::cassowary::detail
