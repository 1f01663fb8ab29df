/*
 * Keeps the tableau's rows in step with what is derived from them: a column index in holders_, the
 * set of negative rows, and the lists of external rows touched or reshaped. insert and extract
 * enter or withdraw a whole row through track and untrack, while substitute corrects the index
 * only for cells that came or went. A change to a row's cells gives it a new stamp, so
 * coefficients cached in column entries under the old one are read again; a change to the constant
 * alone leaves them good.
 */
#include "platform/ui/layout/cassowary/SolverTableau.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace ui::cassowary::detail {

namespace {
const std::vector<Symbol> none;
}

Tableau::Tableau(const Tableau& other)
    : rows_(other.rows_),
      holders_(other.holders_),
      negative_(other.negative_),
      touched_(other.touched_),
      stamps_(other.stamps_),
      allTouched_(other.allTouched_),
      externalCells_(other.externalCells_),
      reshaped_(other.reshaped_),
      allReshaped_(other.allReshaped_) {
    // The copied entries still point at the other tableau's rows. Their stamps were copied along
    // with the rows, so the cached coefficients stay good and only the pointers need renewing.
    for (auto& [id, column] : holders_) {
        for (std::size_t i = 0; i < column.rows.size(); ++i)
            column.entries[i].node = &rows_.find(column.rows[i].id)->second;
    }
    // A null node makes forEachTouched look the row up by id. extracted_ starts again at 0 here,
    // so the copied counts could not tell whether a pointer is current.
    for (Touch& touch : touched_) touch.node = nullptr;
}

Row* Tableau::find(Symbol basic) {
    auto it = rows_.find(basic.id);
    return it == rows_.end() ? nullptr : &it->second.row;
}

const Row* Tableau::find(Symbol basic) const {
    auto it = rows_.find(basic.id);
    return it == rows_.end() ? nullptr : &it->second.row;
}

// Expects no row for `basic` yet: a replaced row's cells would keep their entries in the index.
// The sign is read before the row is moved away, and track runs last because entries need the
// row's final address.
void Tableau::insert(Symbol basic, Row row, void* owner) {
    reshape(basic);
    noteSign(basic, row);
    auto [it, inserted] = rows_.insert_or_assign(basic.id, makeBasic(basic, std::move(row), owner));
    touch(basic, &it->second);
    track(basic, it->second);
}

// The row must exist. Raising extracted_ makes every pointer noted in touched_ before this
// unusable, as one of them may be to the erased row.
Row Tableau::extract(Symbol basic) {
    auto it = rows_.find(basic.id);
    Row row = std::move(it->second.row);
    rows_.erase(it);
    ++extracted_;
    touch(basic, nullptr);
    reshape(basic);
    untrack(basic, row);
    negative_.erase(basic);
    return row;
}

double Tableau::addToConstant(Symbol basic, double value) {
    Basic& node = rows_.at(basic.id);
    const double constant = node.row.add(value);
    touch(basic, &node);
    noteSign(basic, node.row);
    return constant;
}

void Tableau::shiftRowsHolding(Symbol symbol, double shift, std::vector<Symbol>& negative) {
    const std::size_t first = negative.size();
    auto found = holders_.find(symbol.id);
    if (found == holders_.end()) return;
    Column& column = found->second;
    const std::size_t count = column.rows.size();
    // When even every row here touched stays within touch()'s bound, they are noted without its
    // checks for each.
    const bool noting = !allTouched_ && touched_.size() + count <= rows_.size() + 64;
    // Example: with 10 rows the bound is 74, so 60 touches already noted and 14 holders still take
    // the short way.
    if (noting) touched_.reserve(touched_.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = column.entries[i];
        Basic& node = *entry.node;
        // Another cell of the row may have changed since the coefficient was cached; `position`
        // then usually spares the search.
        if (entry.stamp != node.stamp) {
            entry.coefficient = node.row.coefficientFor(symbol, entry.position);
            entry.stamp = node.stamp;
        }
        if (entry.coefficient == 0) continue;
        const double constant = node.row.add(shift * entry.coefficient);
        const Symbol basic = column.rows[i];
        if (basic.type == SymbolType::External) {
            if (noting) touched_.push_back(Touch{basic, &node, extracted_});
            else touch(basic, &node);
        } else if (constant < 0) {
            // A row with constant 3 and coefficient -2, shifted by 5, comes to 3 + 5 * -2 = -7 and
            // lands here. A row that was already negative is listed again.
            negative_.insert(basic);
            negative.push_back(basic);
        } else if (!negative_.empty()) {
            negative_.erase(basic);
        }
    }
    // Columns are unordered, so the new part is sorted; what the caller had in `negative` before
    // stays as it was.
    std::sort(negative.begin() + static_cast<std::ptrdiff_t>(first), negative.end());
}

void Tableau::substitute(Symbol symbol, const Row& row) {
    auto column = holders_.find(symbol.id);
    if (column == holders_.end()) return;
    // The column is taken out whole first, because addHolder and dropHolder alter holders_ during
    // the loop. Row::substitute doesn't report `symbol` as removed, so its external cells are
    // deducted here in one go.
    const std::vector<Symbol> rows = std::move(column->second.rows);
    const std::vector<Entry> entries = std::move(column->second.entries);
    holders_.erase(column);
    if (symbol.type == SymbolType::External) externalCells_ -= rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Symbol basic = rows[i];
        Basic& node = *entries[i].node;
        Row& changed = node.row;
        changes_.clear();
        changed.substitute(symbol, row, &changes_);
        // Must come before addHolder, which stores the stamp beside the coefficient. Example:
        // replacing s by 3 - t in 10 + 2s gives 16 - 2t, and t is entered with -2 at position 0.
        restamp(node);
        touch(basic, &node);
        reshape(basic);
        for (const CellChanges::Added& added : changes_.added)
            addHolder(added.symbol, basic, &node, added.coefficient, added.position);
        for (const Symbol removed : changes_.removed) dropHolder(removed, basic);
        noteSign(basic, changed);
    }
}

// Constants stay as they are, as if `symbol` were 0, so no row is touched or changes sign.
void Tableau::removeEverywhere(Symbol symbol) {
    auto column = holders_.find(symbol.id);
    if (column == holders_.end()) return;
    for (std::size_t i = 0; i < column->second.rows.size(); ++i) {
        Basic& node = *column->second.entries[i].node;
        node.row.remove(symbol);
        restamp(node);
        reshape(column->second.rows[i]);
    }
    if (symbol.type == SymbolType::External) externalCells_ -= column->second.rows.size();
    holders_.erase(column);
}

// The reference points into the index, so copy the list before changing rows while walking it.
const std::vector<Symbol>& Tableau::holders(Symbol symbol) const {
    auto it = holders_.find(symbol.id);
    return it == holders_.end() ? none : it->second.rows;
}

Symbol Tableau::lowestHolderIfAllExternal(Symbol symbol) const {
    auto it = holders_.find(symbol.id);
    if (it == holders_.end()) return {};
    const Column& column = it->second;
    assert(column.notExternal ==
           static_cast<std::size_t>(std::count_if(column.rows.begin(), column.rows.end(),
                                                  [](Symbol row) { return row.type != SymbolType::External; })));
    if (column.notExternal != 0) return {};
    // dropHolder erases emptied columns, so there is always a row to find here.
    if (!column.lowest.isValid()) column.lowest = *std::min_element(column.rows.begin(), column.rows.end());
    assert(column.lowest == *std::min_element(column.rows.begin(), column.rows.end()));
    return column.lowest;
}

void Tableau::forgetTouched() {
    touched_.clear();
    allTouched_ = false;
}

void Tableau::forgetReshaped() {
    reshaped_.clear();
    allReshaped_ = false;
}

void Tableau::track(Symbol basic, Basic& node) {
    const std::vector<Row::Cell>& cells = node.row.cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        addHolder(cells[i].first, basic, &node, cells[i].second, static_cast<std::uint32_t>(i));
}

void Tableau::addHolder(Symbol symbol, Symbol basic, Basic* node, double coefficient, std::uint32_t position) {
    Column& column = holders_[symbol.id];
    column.rows.push_back(basic);
    column.entries.push_back(Entry{node, node->stamp, coefficient, position});
    if (basic.type != SymbolType::External) ++column.notExternal;
    // An unknown lowest stays unknown: if row 4 has left 4, 7 and 9, adding 8 must not make 8 the
    // lowest, since 7 is still there.
    if (column.rows.size() == 1 || (column.lowest.isValid() && basic < column.lowest)) column.lowest = basic;
    if (symbol.type == SymbolType::External) ++externalCells_;
}

void Tableau::untrack(Symbol basic, const Row& row) {
    for (const auto& [symbol, coefficient] : row.cells()) dropHolder(symbol, basic);
}

// The test is exact, without epsilon: -1e-12 counts as negative, 0 does not. External rows are
// free to be negative and are never listed.
void Tableau::noteSign(Symbol basic, const Row& row) {
    if (basic.type != SymbolType::External && row.constant() < 0) negative_.insert(basic);
    else if (!negative_.empty()) negative_.erase(basic);
}

void Tableau::dropHolder(Symbol symbol, Symbol basic) {
    auto column = holders_.find(symbol.id);
    if (column == holders_.end()) return;
    std::vector<Symbol>& rows = column->second.rows;
    std::vector<Entry>& entries = column->second.entries;
    auto it = std::find(rows.begin(), rows.end(), basic);
    if (it != rows.end()) {
        const auto at = static_cast<std::size_t>(it - rows.begin());
        // The last element fills the gap in both vectors alike, since rows[i] and entries[i] must
        // describe the same row.
        entries[at] = entries.back();
        entries.pop_back();
        *it = rows.back();
        rows.pop_back();
        if (symbol.type == SymbolType::External) --externalCells_;
        if (basic.type != SymbolType::External) --column->second.notExternal;
        if (basic == column->second.lowest) column->second.lowest = {};
    }
    if (rows.empty()) holders_.erase(column);
}

} // namespace ui::cassowary::detail
