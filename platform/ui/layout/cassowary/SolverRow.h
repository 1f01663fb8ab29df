#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The tableau's building blocks, private to the solver.
namespace ui::cassowary::detail {

constexpr double epsilon = 1e-8;
inline bool nearZero(double value) { return value < epsilon && value > -epsilon; }

enum class SymbolType : std::uint8_t { Invalid, External, Slack, Error, Dummy };

// A column of the tableau. Symbols are ordered by creation, which fixes every pivot choice.
struct Symbol {
    std::uint64_t id = 0;
    SymbolType type = SymbolType::Invalid;

    bool isValid() const { return type != SymbolType::Invalid; }
    // Slack and error symbols are restricted to values >= 0; external ones are free.
    bool isRestricted() const { return type == SymbolType::Slack || type == SymbolType::Error; }
    bool operator<(const Symbol& other) const { return id < other.id; }
    bool operator==(const Symbol& other) const { return id == other.id; }
};

// The symbols that came into and went out of a row's cells in one change; those that came with
// their coefficient and where they stand in the cells afterwards.
struct CellChanges {
    struct Added {
        Symbol symbol;
        double coefficient;
        std::uint32_t position;
    };
    std::vector<Added> added;
    std::vector<Symbol> removed;
    void clear() {
        added.clear();
        removed.clear();
    }
};

// One tableau row, read as `basic = constant + sum(coefficient * symbol)`. Cells stay sorted by
// symbol and never hold a coefficient that rounds to zero.
class Row {
public:
    using Cell = std::pair<Symbol, double>;

    explicit Row(double constant = 0) : constant_(constant) {}

    double constant() const { return constant_; }
    const std::vector<Cell>& cells() const { return cells_; }
    double coefficientFor(Symbol symbol) const;
    // The same, starting from where `hint` says the symbol was last seen in the cells, and leaving
    // there where it is now: a row whose cells did not move since is read without a search.
    double coefficientFor(Symbol symbol, std::uint32_t& hint) const;

    double add(double value) { return constant_ += value; }
    void insert(Symbol symbol, double coefficient);
    // Adds `coefficient * other`; `changes`, when given, learns which symbols came and went.
    void insert(const Row& other, double coefficient, CellChanges* changes = nullptr);
    void remove(Symbol symbol);
    void reverseSign();
    // Rewrites `0 = this` as `symbol = ...`; the symbol leaves the cells.
    void solveFor(Symbol symbol);
    // The row was `lhs = this`; makes it `rhs = ...` with lhs moved into the cells.
    void solveFor(Symbol lhs, Symbol rhs);
    // Replaces `symbol` by the expression `row` wherever it appears; `changes` as for insert
    // (`symbol` itself is not listed among the removed).
    void substitute(Symbol symbol, const Row& row, CellChanges* changes = nullptr);

private:
    std::vector<Cell>::iterator find(Symbol symbol);
    std::vector<Cell>::const_iterator find(Symbol symbol) const;

    double constant_;
    std::vector<Cell> cells_;
};

} // namespace ui::cassowary::detail
