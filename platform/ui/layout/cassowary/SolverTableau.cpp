#include "platform/ui/layout/cassowary/SolverTableau.h"

#include <algorithm>
#include <utility>

namespace ui::cassowary::detail {

namespace {
const std::vector<Symbol> none;
}

Row* Tableau::find(Symbol basic) {
    auto it = rows_.find(basic.id);
    return it == rows_.end() ? nullptr : &it->second.row;
}

const Row* Tableau::find(Symbol basic) const {
    auto it = rows_.find(basic.id);
    return it == rows_.end() ? nullptr : &it->second.row;
}

void Tableau::insert(Symbol basic, Row row) {
    track(basic, row);
    noteSign(basic, row);
    rows_.insert_or_assign(basic.id, Basic{basic, std::move(row)});
}

Row Tableau::extract(Symbol basic) {
    auto it = rows_.find(basic.id);
    Row row = std::move(it->second.row);
    rows_.erase(it);
    untrack(basic, row);
    negative_.erase(basic);
    return row;
}

double Tableau::addToConstant(Symbol basic, double value) {
    Row& row = rows_.at(basic.id).row;
    const double constant = row.add(value);
    noteSign(basic, row);
    return constant;
}

void Tableau::substitute(Symbol symbol, const Row& row) {
    auto column = holders_.find(symbol.id);
    if (column == holders_.end()) return;
    const std::vector<Symbol> rows = std::move(column->second);
    holders_.erase(column);
    for (const Symbol basic : rows) {
        Row& changed = rows_.at(basic.id).row;
        changes_.clear();
        changed.substitute(symbol, row, &changes_);
        for (const Symbol added : changes_.added) holders_[added.id].push_back(basic);
        for (const Symbol removed : changes_.removed) dropHolder(removed, basic);
        noteSign(basic, changed);
    }
}

void Tableau::removeEverywhere(Symbol symbol) {
    auto column = holders_.find(symbol.id);
    if (column == holders_.end()) return;
    for (const Symbol basic : column->second) rows_.at(basic.id).row.remove(symbol);
    holders_.erase(column);
}

const std::vector<Symbol>& Tableau::holders(Symbol symbol) const {
    auto it = holders_.find(symbol.id);
    return it == holders_.end() ? none : it->second;
}

void Tableau::track(Symbol basic, const Row& row) {
    for (const auto& [symbol, coefficient] : row.cells()) holders_[symbol.id].push_back(basic);
}

void Tableau::untrack(Symbol basic, const Row& row) {
    for (const auto& [symbol, coefficient] : row.cells()) dropHolder(symbol, basic);
}

void Tableau::noteSign(Symbol basic, const Row& row) {
    if (basic.type != SymbolType::External && row.constant() < 0) negative_.insert(basic);
    else negative_.erase(basic);
}

void Tableau::dropHolder(Symbol symbol, Symbol basic) {
    auto column = holders_.find(symbol.id);
    if (column == holders_.end()) return;
    std::vector<Symbol>& rows = column->second;
    auto it = std::find(rows.begin(), rows.end(), basic);
    if (it != rows.end()) {
        *it = rows.back();
        rows.pop_back();
    }
    if (rows.empty()) holders_.erase(column);
}

} // namespace ui::cassowary::detail
