#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/ui/layout/cassowary/SolverRow.h"

// The tableau's rows, private to the solver.
namespace ui::cassowary::detail {

// The rows of the tableau by basic symbol, with an index from each symbol to the rows that hold
// it, so that a pivot rewrites only the rows it concerns rather than walking them all; and the
// rows that have gone below zero, for the dual simplex. Every change to a row goes through here.
class Tableau {
public:
    Tableau() = default;
    // A copy's columns point at the copy's own rows.
    Tableau(const Tableau& other);
    Tableau& operator=(const Tableau&) = delete;
    Tableau(Tableau&&) = default;
    Tableau& operator=(Tableau&&) = default;

    Row* find(Symbol basic);
    const Row* find(Symbol basic) const;
    bool contains(Symbol basic) const { return rows_.contains(basic.id); }

    // `owner` is whatever the caller ties to the row's basic symbol (a variable's record), handed
    // back with the rows touched, so that reading them needs no other lookup.
    void insert(Symbol basic, Row row, void* owner = nullptr);
    // Unties a row from its owner (which is going away).
    void untie(Symbol basic) {
        if (auto it = rows_.find(basic.id); it != rows_.end()) it->second.owner = nullptr;
    }
    // Ties every row to `ownerOf(basic symbol)` again (after the owners moved).
    template <typename OwnerOf>
    void retieOwners(OwnerOf&& ownerOf) {
        for (auto& [id, basic] : rows_) basic.owner = ownerOf(Symbol{id, basic.type});
    }
    Row extract(Symbol basic);
    void erase(Symbol basic) { (void)extract(basic); }
    // Adds `value` to the constant of a row; its new constant.
    double addToConstant(Symbol basic, double value);
    // Adds `shift` times its coefficient of `symbol` to the constant of every row that holds it;
    // the rows this leaves below zero, but external ones, go to the end of `negative` in symbol
    // order.
    void shiftRowsHolding(Symbol symbol, double shift, std::vector<Symbol>& negative);
    // Replaces `symbol` by `row` in every row that holds it.
    void substitute(Symbol symbol, const Row& row);
    // Takes `symbol` out of every row's cells.
    void removeEverywhere(Symbol symbol);

    template <typename Visit>
    void forEachRow(Visit&& visit) const {
        for (const auto& [id, basic] : rows_) visit(Symbol{id, basic.type}, basic.row);
    }

    // The basic symbols of the rows that hold `symbol`, in no particular order.
    const std::vector<Symbol>& holders(Symbol symbol) const;
    // The lowest-numbered of them when every one is external (a variable's row); none (an invalid
    // symbol) when one is not, or when no row holds `symbol`.
    Symbol lowestHolderIfAllExternal(Symbol symbol) const;
    // The rows below zero whose basic symbol is not external, in symbol order.
    const std::set<Symbol>& negativeRows() const { return negative_; }

    // The external symbols whose value may have changed since forgetTouched() (possibly
    // repeated): their rows came, went or changed. After more changes than there are rows, or
    // before the first forgetTouched(), every symbol counts as touched instead.
    bool allTouched() const { return allTouched_; }
    // Visits each touched symbol (possibly repeated) with its row (nullptr when it has none) and
    // the row's owner; rows touched since the last one went are reached without a lookup.
    template <typename Visit>
    void forEachTouched(Visit&& visit) const {
        for (const Touch& touch : touched_) {
            if (touch.node && touch.extracted == extracted_) {
                visit(touch.symbol, &touch.node->row, touch.node->owner);
                continue;
            }
            const auto it = rows_.find(touch.symbol.id);
            if (it == rows_.end()) visit(touch.symbol, static_cast<const Row*>(nullptr), static_cast<void*>(nullptr));
            else visit(touch.symbol, &it->second.row, it->second.owner);
        }
    }
    void forgetTouched();

    // How many cells of all rows hold an external symbol (a variable that no row defines).
    std::size_t externalCells() const { return externalCells_; }
    // The external symbols whose rows came, went or gained or lost cells since forgetReshaped()
    // (possibly repeated), as touched() but for the cells alone; after more such changes than
    // there are rows, every row counts as reshaped instead.
    bool allReshaped() const { return allReshaped_; }
    const std::vector<Symbol>& reshaped() const { return reshaped_; }
    void forgetReshaped();

private:
    // A row with what a change reads of it first (its owner, stamp, constant and cells), so that
    // these share a cache line more often than not. The basic symbol's id is the row's key.
    struct Basic {
        void* owner = nullptr;
        // Set anew (to a value no row had before) whenever the row's cells change.
        std::uint64_t stamp = 0;
        Row row;
        SymbolType type = SymbolType::Invalid;
    };
    void track(Symbol basic, Basic& node);
    void untrack(Symbol basic, const Row& row);
    void noteSign(Symbol basic, const Row& row);
    void dropHolder(Symbol symbol, Symbol basic);
    // `coefficient` and `position`: the symbol's cell in the row as it stands.
    void addHolder(Symbol symbol, Symbol basic, Basic* node, double coefficient, std::uint32_t position);
    void reshape(Symbol basic) {
        if (basic.type != SymbolType::External || allReshaped_) return;
        if (reshaped_.size() > rows_.size() + 64) {
            reshaped_.clear();
            allReshaped_ = true;
            return;
        }
        reshaped_.push_back(basic);
    }
    // `node` is the row's entry when the row is there, else nullptr.
    void touch(Symbol basic, Basic* node) {
        if (basic.type != SymbolType::External || allTouched_) return;
        if (touched_.size() > rows_.size() + 64) {
            touched_.clear();
            allTouched_ = true;
            return;
        }
        touched_.push_back(Touch{basic, node, extracted_});
    }

    // The rows that hold one symbol: each one's entry in rows_ (which stays in place until the row
    // goes), so that walking a column needs no lookup by symbol, and the symbol's coefficient in
    // the row when the entry was made or last read, good while the row's stamp is the one taken
    // with it; then shifting rows by the symbol reads no cells of rows whose cells did not change
    // since, rows that a pivot or a merge just brought the symbol into included. `position` is
    // where the symbol last stood in the row's cells (a guess, checked on use).
    struct Entry {
        Basic* node = nullptr;
        std::uint64_t stamp = 0;
        double coefficient = 0;
        std::uint32_t position = 0;
    };
    // With how many of its rows are not external, and the lowest-numbered of them all (found
    // again when asked for after that row went: none meanwhile).
    struct Column {
        std::vector<Symbol> rows;
        std::vector<Entry> entries;
        std::size_t notExternal = 0;
        mutable Symbol lowest;
    };
    Basic makeBasic(Symbol basic, Row row, void* owner) { return Basic{owner, ++stamps_, std::move(row), basic.type}; }
    void restamp(Basic& node) { node.stamp = ++stamps_; }
    std::unordered_map<std::uint64_t, Basic> rows_;
    std::unordered_map<std::uint64_t, Column> holders_;
    std::set<Symbol> negative_;
    CellChanges changes_;
    // A touched symbol with its row's entry as it was then, good while no row has gone since
    // (entries stay in place until their row goes).
    struct Touch {
        Symbol symbol;
        Basic* node;
        std::uint64_t extracted;
    };
    std::vector<Touch> touched_;
    // How many rows have gone.
    std::uint64_t extracted_ = 0;
    // The last stamp given to a row.
    std::uint64_t stamps_ = 0;
    bool allTouched_ = true;
    std::size_t externalCells_ = 0;
    std::vector<Symbol> reshaped_;
    bool allReshaped_ = true;
};

} // namespace ui::cassowary::detail
