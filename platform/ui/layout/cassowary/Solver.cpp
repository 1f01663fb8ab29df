#include "platform/ui/layout/cassowary/Solver.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/layout/cassowary/SolverRow.h"
#include "platform/ui/layout/cassowary/SolverTableau.h"

namespace ui::cassowary {

using detail::nearZero;
using detail::Row;
using detail::Symbol;
using detail::SymbolType;
using detail::Tableau;

namespace {

// The symbols that stand for a constraint in the tableau: its marker (slack, dummy or positive
// error) and, for optional constraints, the other error symbol.
struct Tag {
    Symbol marker;
    Symbol other;
    // Their coefficients in the constraint's own equation, `expression + these = 0`.
    double markerCoefficient = 0;
    double otherCoefficient = 0;
};

struct ConstraintInfo {
    Constraint constraint;
    Tag tag;
    std::vector<std::uint64_t> variableIds;
    std::uint64_t order = 0;
};

struct VariableInfo {
    Variable variable;
    Symbol symbol;
    int uses = 0;
    // What updateVariables last wrote into the variable (nothing yet: not a number).
    double written = std::numeric_limits<double>::quiet_NaN();
};

struct EditInfo {
    Constraint constraint;
    Tag tag;
    double constant = 0;
};

std::unexpected<SolverError> failure(SolverError::Kind kind, std::vector<Constraint> conflicts = {}) {
    return std::unexpected(SolverError{kind, std::move(conflicts)});
}

} // namespace

struct Solver::Impl {
    std::unordered_map<const void*, ConstraintInfo> constraints;
    std::unordered_map<std::uint64_t, const void*> constraintByMarker;
    std::unordered_map<std::uint64_t, VariableInfo> variables;
    // Entries of `variables` by symbol (the map keeps its entries in place).
    std::unordered_map<std::uint64_t, VariableInfo*> variableBySymbol;
    std::unordered_map<std::uint64_t, EditInfo> edits;
    Tableau rows;
    std::vector<Symbol> infeasible;
    Row objective;
    Row* artificial = nullptr;
    std::uint64_t nextSymbolId = 1;
    std::uint64_t nextOrder = 0;
    // Whether the current basis leaves a choice of solutions for the variables, known while only
    // constants move (no pivot, no constraint added or removed).
    enum class Uniqueness { Unknown, Unique, Ambiguous } uniqueness = Uniqueness::Unknown;
    // Whether optimize(objective) would pivot, known from the end of the last optimize(objective)
    // until the next pivot: it depends on the cells of the objective and of the rows alone, which
    // only constraints coming and going and pivots change (each of them ends in optimize or is a
    // pivot), never on the constants that moves shift.
    enum class PivotCheck { Unknown, Pivots, Settled } pivotCheck = PivotCheck::Unknown;
    // The variables' rows that hold a costless symbol (see variablesHaveChoice), kept up to date
    // from the rows reshaped and the symbols whose cost may have changed since it was last looked
    // at, so that a basis with none of them (and no undefined variable in any row) is known to
    // give the variables a single optimum without a walk over the whole tableau.
    std::unordered_set<std::uint64_t> rowsHoldingCostless;
    std::vector<Symbol> costChanged;
    bool allCostsChanged = true;
    // The pivots made since this was last cleared, while it is on.
    bool loggingPivots = false;
    std::vector<std::pair<Symbol, Symbol>> pivotLog;
    // External symbols made since the last update of the variables.
    std::vector<Symbol> newVariables;

    Symbol newSymbol(SymbolType type) { return Symbol{nextSymbolId++, type}; }

    // What a row of `basic` is tied to in the tableau: a variable's record for an external symbol.
    void* ownerOf(Symbol basic) const {
        if (basic.type != SymbolType::External) return nullptr;
        const auto found = variableBySymbol.find(basic.id);
        return found == variableBySymbol.end() ? nullptr : found->second;
    }

    void noteCostChanged(Symbol symbol) {
        if (allCostsChanged) return;
        if (costChanged.size() > variables.size() + 64) {
            costChanged.clear();
            allCostsChanged = true;
            return;
        }
        costChanged.push_back(symbol);
    }
    void noteCostsChanged(const Row& row) {
        for (const auto& [symbol, coefficient] : row.cells()) noteCostChanged(symbol);
    }

    Symbol symbolFor(const Variable& variable, std::vector<std::uint64_t>& used) {
        auto [it, inserted] = variables.try_emplace(variable.id(), VariableInfo{variable, Symbol{}, 0});
        if (inserted) {
            it->second.symbol = newSymbol(SymbolType::External);
            variableBySymbol.emplace(it->second.symbol.id, &it->second);
            newVariables.push_back(it->second.symbol);
        }
        if (std::find(used.begin(), used.end(), variable.id()) == used.end()) used.push_back(variable.id());
        return it->second.symbol;
    }

    void retainVariables(const std::vector<std::uint64_t>& ids) {
        for (auto id : ids) ++variables.at(id).uses;
    }

    // After a rejected constraint: forget the variables it alone brought in.
    void discardUnusedVariables(const std::vector<std::uint64_t>& ids) {
        for (auto id : ids) {
            auto it = variables.find(id);
            if (it != variables.end() && it->second.uses == 0) {
                rows.untie(it->second.symbol);
                variableBySymbol.erase(it->second.symbol.id);
                variables.erase(it);
            }
        }
    }

    void releaseVariables(const std::vector<std::uint64_t>& ids) {
        for (auto id : ids) {
            auto it = variables.find(id);
            if (it == variables.end() || --it->second.uses > 0) continue;
            if (rows.contains(it->second.symbol)) rows.erase(it->second.symbol);
            dropIfDead(it->second.symbol);
            variableBySymbol.erase(it->second.symbol.id);
            variables.erase(it);
        }
    }

    // A symbol out of the basis that no row holds is 0 for good and moves nothing: what the
    // objective still weighs it with (left over from the rows that held it, as the constraint or
    // variable it stood for went) is dropped, or every constraint that comes and goes would leave
    // a few such cells behind, and each pivot would carry them all along.
    void dropIfDead(Symbol symbol) {
        if (!symbol.isValid() || rows.contains(symbol) || !rows.holders(symbol).empty()) return;
        if (nearZero(objective.coefficientFor(symbol))) return;
        objective.remove(symbol);
        noteCostChanged(symbol);
    }

    // The constraint as a row over the current non-basic symbols, with its slack, error or dummy
    // symbols added; optional errors enter the objective at the constraint's weight.
    Row createRow(const Constraint& constraint, Tag& tag, std::vector<std::uint64_t>& used) {
        const Expression& expression = constraint.expression();
        Row row(expression.constant());
        for (const auto& term : expression.terms()) {
            if (nearZero(term.coefficient)) continue;
            const Symbol symbol = symbolFor(term.variable, used);
            if (const Row* basic = rows.find(symbol)) {
                row.insert(*basic, term.coefficient);
            } else {
                row.insert(symbol, term.coefficient);
            }
        }

        const Strength strength = constraint.strength();
        switch (constraint.relation()) {
        case Relation::LessThanOrEqual:
        case Relation::GreaterThanOrEqual: {
            const double sign = constraint.relation() == Relation::LessThanOrEqual ? 1.0 : -1.0;
            tag.marker = newSymbol(SymbolType::Slack);
            tag.markerCoefficient = sign;
            row.insert(tag.marker, sign);
            if (!strength.isRequired()) {
                tag.other = newSymbol(SymbolType::Error);
                tag.otherCoefficient = -sign;
                row.insert(tag.other, -sign);
                objective.insert(tag.other, strength.weight());
                noteCostChanged(tag.other);
            }
            break;
        }
        case Relation::Equal:
            if (strength.isRequired()) {
                tag.marker = newSymbol(SymbolType::Dummy);
                tag.markerCoefficient = 1.0;
                row.insert(tag.marker, 1.0);
            } else {
                tag.marker = newSymbol(SymbolType::Error);
                tag.other = newSymbol(SymbolType::Error);
                tag.markerCoefficient = -1.0;
                tag.otherCoefficient = 1.0;
                row.insert(tag.marker, -1.0);
                row.insert(tag.other, 1.0);
                objective.insert(tag.marker, strength.weight());
                objective.insert(tag.other, strength.weight());
                noteCostChanged(tag.other);
            }
            break;
        }
        if (row.constant() < 0) row.reverseSign();
        return row;
    }

    static Symbol chooseSubject(const Row& row, const Tag& tag) {
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (symbol.type == SymbolType::External) return symbol;
        }
        if (tag.marker.isRestricted() && row.coefficientFor(tag.marker) < 0) return tag.marker;
        if (tag.other.isRestricted() && row.coefficientFor(tag.other) < 0) return tag.other;
        return {};
    }

    static bool allDummies(const Row& row) {
        return std::all_of(row.cells().begin(), row.cells().end(),
                           [](const Row::Cell& cell) { return cell.first.type == SymbolType::Dummy; });
    }

    std::vector<Constraint> constraintsMarkedIn(const Row& row) const {
        std::vector<Constraint> found;
        for (const auto& [symbol, coefficient] : row.cells()) {
            auto marker = constraintByMarker.find(symbol.id);
            if (marker != constraintByMarker.end()) found.push_back(constraints.at(marker->second).constraint);
        }
        return found;
    }

    // Every row below zero afterwards (but external ones) goes to the dual simplex, in symbol order.
    void substitute(Symbol symbol, const Row& row) {
        rows.substitute(symbol, row);
        infeasible.insert(infeasible.end(), rows.negativeRows().begin(), rows.negativeRows().end());
        if (objective.coefficientFor(symbol) != 0) noteCostsChanged(row);
        objective.substitute(symbol, row);
        if (artificial) artificial->substitute(symbol, row);
    }

    void pivot(Symbol leaving, Symbol entering) {
        uniqueness = Uniqueness::Unknown;
        pivotCheck = PivotCheck::Unknown;
        if (loggingPivots) pivotLog.emplace_back(leaving, entering);
        Row row = rows.extract(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        rows.insert(entering, std::move(row), ownerOf(entering));
    }

    // Primal simplex on `goal`: lowest-numbered improving column, lowest-numbered row among the
    // tightest ratios (Bland's rule, so degenerate pivots cannot cycle); only the rows holding the
    // entering symbol can bound it. An objective of weighted
    // errors cannot fall without bound, so an improving column that no row limits is rounding left
    // over from earlier pivots (weights reach 1e10): it is passed over, and the columns after it
    // are still tried, rather than ending the search with the optimum not reached.
    // Passing over a column leaves the goal as it was, so the search goes on from the next column
    // rather than from the first (the same choice): a goal can hold a hundred such columns, and
    // starting over after each made a solve quadratic in them.
    void optimize(const Row& goal) {
        std::unordered_set<std::uint64_t> unbounded;
        std::size_t from = 0;
        for (;;) {
            Symbol entering;
            const auto& cells = goal.cells();
            for (std::size_t i = from; i < cells.size(); ++i) {
                const auto& [symbol, coefficient] = cells[i];
                if (symbol.type != SymbolType::Dummy && coefficient < 0 && !unbounded.contains(symbol.id)) {
                    entering = symbol;
                    from = i;
                    break;
                }
            }
            if (!entering.isValid()) {
                if (&goal == &objective) notePivotCheck(unbounded);
                return;
            }

            Symbol leaving;
            double ratio = std::numeric_limits<double>::max();
            for (const Symbol basic : rows.holders(entering)) {
                if (basic.type == SymbolType::External) continue;
                const Row& row = *rows.find(basic);
                const double coefficient = row.coefficientFor(entering);
                if (coefficient < 0) {
                    const double candidate = -row.constant() / coefficient;
                    if (candidate < ratio || (candidate == ratio && basic < leaving)) {
                        ratio = candidate;
                        leaving = basic;
                    }
                }
            }
            if (!leaving.isValid()) {
                unbounded.insert(entering.id);
                ++from;
                continue;
            }
            pivot(leaving, entering);
            from = 0;
        }
    }

    // Dual simplex: restores feasibility of rows made negative by edits, keeping optimality. False
    // when a row could not be made feasible (a required constraint that cannot hold).
    bool dualOptimize() {
        bool feasible = true;
        while (!infeasible.empty()) {
            const Symbol leaving = infeasible.back();
            infeasible.pop_back();
            const Row* row = rows.find(leaving);
            if (!row || nearZero(row->constant()) || row->constant() >= 0) continue;

            Symbol entering;
            double ratio = std::numeric_limits<double>::max();
            for (const auto& [symbol, coefficient] : row->cells()) {
                if (coefficient > 0 && symbol.type != SymbolType::Dummy) {
                    const double candidate = objective.coefficientFor(symbol) / coefficient;
                    if (candidate < ratio) {
                        ratio = candidate;
                        entering = symbol;
                    }
                }
            }
            if (!entering.isValid()) {
                feasible = false;
                continue;
            }
            pivot(leaving, entering);
        }
        return feasible;
    }

    static Symbol anyPivotableSymbol(const Row& row) {
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (symbol.isRestricted()) return symbol;
        }
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (symbol.type == SymbolType::Dummy) return symbol;
        }
        return row.cells().empty() ? Symbol{} : row.cells().front().first;
    }

    // Phase one for a row with no usable subject: minimise an artificial variable standing for the
    // row. On failure `conflicts` names the constraints whose markers bound the minimum, and the
    // tableau still describes exactly the constraints it had before.
    bool addWithArtificialVariable(const Row& row, std::vector<Constraint>& conflicts) {
        const Symbol art = newSymbol(SymbolType::Slack);
        rows.insert(art, row);
        Row goal = row;
        artificial = &goal;
        optimize(goal);
        artificial = nullptr;
        const bool success = nearZero(goal.constant());

        if (!success) {
            // The minimum is positive, so the artificial variable is basic; its row only defines it.
            conflicts = constraintsMarkedIn(goal);
            if (rows.contains(art)) rows.erase(art);
            infeasible.clear();
            optimize(objective);
            return false;
        }
        if (rows.contains(art)) {
            Row artRow = rows.extract(art);
            if (!artRow.cells().empty()) {
                const Symbol entering = anyPivotableSymbol(artRow);
                artRow.solveFor(art, entering);
                substitute(entering, artRow);
                rows.insert(entering, std::move(artRow), ownerOf(entering));
            }
        }
        rows.removeEverywhere(art);
        objective.remove(art);
        noteCostChanged(art);
        return true;
    }

    // The row to pivot a non-basic marker into when its constraint goes away. A row whose basic
    // symbol is a dummy (a required equality that was redundant when added) goes first: such rows
    // hold dummies only, and pivoting anywhere else would leave a dummy basic over symbols that
    // can move, so its equality would silently stop holding.
    Symbol markerLeavingRow(Symbol marker) const {
        Symbol dummy;
        for (const Symbol basic : rows.holders(marker)) {
            if (basic.type == SymbolType::Dummy && (!dummy.isValid() || basic < dummy)) dummy = basic;
        }
        if (dummy.isValid()) return dummy;
        double bestNegative = std::numeric_limits<double>::max();
        double bestPositive = std::numeric_limits<double>::max();
        Symbol negative, positive, external;
        // The tightest ratio on each side, the lowest-numbered row among equals.
        auto tighter = [](double candidate, Symbol basic, double best, Symbol chosen) {
            return candidate < best || (candidate == best && basic < chosen);
        };
        for (const Symbol basic : rows.holders(marker)) {
            const Row& row = *rows.find(basic);
            const double coefficient = row.coefficientFor(marker);
            if (coefficient == 0) continue;
            if (basic.type == SymbolType::External) {
                if (!external.isValid() || basic < external) external = basic;
            } else if (coefficient < 0) {
                const double ratio = -row.constant() / coefficient;
                if (tighter(ratio, basic, bestNegative, negative)) {
                    bestNegative = ratio;
                    negative = basic;
                }
            } else {
                const double ratio = row.constant() / coefficient;
                if (tighter(ratio, basic, bestPositive, positive)) {
                    bestPositive = ratio;
                    positive = basic;
                }
            }
        }
        if (negative.isValid()) return negative;
        if (positive.isValid()) return positive;
        return external;
    }

    // The constant of a constraint's equation `expression + k * marker (+ k' * other) = 0` moved by
    // `delta`, for an optional constraint (an edit): the same as the marker standing for itself
    // plus delta / k, which touches only the marker's row when it is basic (or the other error
    // symbol's likewise), else the rows that hold it. Rows left below zero go to the dual simplex
    // (unless `reoptimize` is off); optimality holds, as the objective's coefficients do not
    // change. False when the dual simplex could not restore feasibility.
    bool shiftConstant(const Tag& tag, double delta, bool reoptimize = true) {
        if (rows.contains(tag.marker)) {
            if (rows.addToConstant(tag.marker, -delta / tag.markerCoefficient) < 0) infeasible.push_back(tag.marker);
        } else if (tag.other.isValid() && rows.contains(tag.other)) {
            if (rows.addToConstant(tag.other, -delta / tag.otherCoefficient) < 0) infeasible.push_back(tag.other);
        } else {
            const double shift = delta / tag.markerCoefficient;
            rows.shiftRowsHolding(tag.marker, shift, infeasible);
            objective.add(shift * objective.coefficientFor(tag.marker));
        }
        return !reoptimize || dualOptimize();
    }

    // Whether a required equality's constant can move in place: not when it was redundant with
    // others (its dummy basic, or held by a row of dummies only), as its constant then fixes
    // theirs.
    bool canShiftEquality(Symbol dummy) const {
        if (rows.contains(dummy)) return false;
        const std::vector<Symbol>& holders = rows.holders(dummy);
        return std::none_of(holders.begin(), holders.end(),
                            [](Symbol basic) { return basic.type == SymbolType::Dummy; });
    }

    // Whether the optimum leaves the variables a choice. The tableau gives every symbol as a
    // function of the non-basic ones over all solutions, so the optimal ones are those where every
    // non-basic symbol with a cost stays at zero; the rest (costless slack and error symbols) may
    // move as far as the restricted rows allow. A restricted row at zero in which no such symbol
    // can raise the value holds its lowering ones at zero, which may hold others in turn. Any
    // costless symbol left free in a variable's row, or a variable that no row defines while rows
    // depend on it, leaves layouts just as good, and which one a change settles on would depend
    // on the way it is made.
    bool variablesHaveChoice() const {
        std::unordered_map<std::uint64_t, bool> costless; // symbol id -> held at zero
        std::vector<Symbol> rowsAtZero;
        bool freeVariable = false;
        rows.forEachRow([&](Symbol basic, const Row& row) {
            bool holdsCostless = false;
            for (const auto& [symbol, coefficient] : row.cells()) {
                if (symbol.type == SymbolType::External) {
                    freeVariable = true;
                } else if (symbol.isRestricted() && objective.coefficientFor(symbol) < noCost) {
                    costless.try_emplace(symbol.id, false);
                    holdsCostless = true;
                }
            }
            if (holdsCostless && basic.isRestricted() && nearZero(row.constant())) rowsAtZero.push_back(basic);
        });
        if (freeVariable) return true;
        auto movable = [&](Symbol symbol) {
            const auto found = costless.find(symbol.id);
            return found != costless.end() && !found->second;
        };
        for (bool held = true; held;) {
            held = false;
            for (const Symbol basic : rowsAtZero) {
                const auto& cells = rows.find(basic)->cells();
                if (std::any_of(cells.begin(), cells.end(),
                                [&](const Row::Cell& cell) { return cell.second > 0 && movable(cell.first); }))
                    continue;
                for (const auto& [symbol, coefficient] : cells) {
                    if (coefficient < 0 && movable(symbol)) {
                        costless[symbol.id] = true;
                        held = true;
                    }
                }
            }
        }
        for (const auto& [id, info] : variables) {
            const Row* row = rows.find(info.symbol);
            if (!row) continue;
            for (const auto& [symbol, coefficient] : row->cells())
                if (movable(symbol)) return true;
        }
        return false;
    }

    // Reduced costs are sums of weights of at least 1; what is left near zero is rounding.
    static constexpr double noCost = 1e-3;

    bool isCostless(Symbol symbol) const { return symbol.isRestricted() && objective.coefficientFor(symbol) < noCost; }

    void recheckRow(Symbol basic) {
        const Row* row = rows.find(basic);
        const bool holds = row && std::any_of(row->cells().begin(), row->cells().end(),
                                              [&](const Row::Cell& cell) { return isCostless(cell.first); });
        if (holds) rowsHoldingCostless.insert(basic.id);
        else rowsHoldingCostless.erase(basic.id);
    }

    // Brings rowsHoldingCostless up to date: every variable's row again after too many changes,
    // else the rows reshaped and those holding a symbol whose cost may have moved.
    void refreshRowsHoldingCostless() {
        if (rows.allReshaped() || allCostsChanged) {
            rowsHoldingCostless.clear();
            for (const auto& [id, info] : variables) recheckRow(info.symbol);
        } else {
            for (const Symbol basic : rows.reshaped()) recheckRow(basic);
            for (const Symbol symbol : costChanged) {
                for (const Symbol basic : rows.holders(symbol))
                    if (basic.type == SymbolType::External) recheckRow(basic);
            }
        }
        rows.forgetReshaped();
        costChanged.clear();
        allCostsChanged = false;
    }

    // A costless symbol that a restricted row at zero lowers, in which no costless symbol can
    // raise the value, stays at zero at every optimum (the first round of variablesHaveChoice's
    // holding).
    bool heldAtZero(Symbol symbol) const {
        for (const Symbol basic : rows.holders(symbol)) {
            if (!basic.isRestricted()) continue;
            const Row& row = *rows.find(basic);
            if (!nearZero(row.constant()) || row.coefficientFor(symbol) >= 0) continue;
            if (std::none_of(row.cells().begin(), row.cells().end(),
                             [&](const Row::Cell& cell) { return cell.second > 0 && isCostless(cell.first); }))
                return true;
        }
        return false;
    }

    // No variable left undefined in a row, and every costless symbol in a variable's row held at
    // zero by a row that nothing costless can raise: then nothing moves a variable without a cost,
    // whatever the rest of variablesHaveChoice would find. Looks at the variables' rows that hold
    // costless symbols and at their neighbours only.
    bool cheaplyUnique() {
        refreshRowsHoldingCostless();
        if (rows.externalCells() != 0) return false;
        for (const std::uint64_t id : rowsHoldingCostless) {
            const Row& row = *rows.find(Symbol{id, SymbolType::External});
            for (const auto& [symbol, coefficient] : row.cells())
                if (isCostless(symbol) && !heldAtZero(symbol)) return false;
        }
        return true;
    }

    bool optimumIsUnique() {
        if (uniqueness == Uniqueness::Unknown) {
            const bool cheap = cheaplyUnique();
            assert(!cheap || !variablesHaveChoice());
            const bool unique = cheap || !variablesHaveChoice();
            uniqueness = unique ? Uniqueness::Unique : Uniqueness::Ambiguous;
        }
        return uniqueness == Uniqueness::Unique;
    }

    // Whether a required equality's constant moves in place to exactly where removing the
    // equality and adding it back would take the tableau, whatever choice the optimum leaves the
    // variables elsewhere, so that no uniqueness needs deciding. Removing it pivots its dummy into
    // a row that holds it (the lowest-numbered variable's row when only variables' rows do) and
    // drops that row; adding it back makes its subject the lowest-numbered variable of its new
    // row, which is that same variable unless its row holds a lower-numbered one. Then the rows
    // come back as they were, their constants moved as the in-place shift moves them, with no
    // pivot on either way: no restricted row changes, the objective holds no cost on the dummy
    // and no row is below zero, so neither simplex has anything to do (no improving column that a
    // row bounds). Each of the constraint's variables must stay known to the solver while it is out.
    bool shiftsLikeRemoveAndAdd(const ConstraintInfo& info) const {
        const Symbol dummy = info.tag.marker;
        if (dummy.type != SymbolType::Dummy || rows.contains(dummy)) return false;
        if (!rows.negativeRows().empty() || objective.coefficientFor(dummy) != 0) return false;
        const Symbol leaving = rows.lowestHolderIfAllExternal(dummy);
        if (!leaving.isValid()) return false;
        for (const auto& [symbol, coefficient] : rows.find(leaving)->cells()) {
            if (!(symbol < leaving)) break;
            if (symbol.type == SymbolType::External) return false;
        }
        for (const std::uint64_t id : info.variableIds)
            if (variables.at(id).uses < 2) return false;
        return !optimizeWouldPivot();
    }

    // Whether optimize(objective) would pivot: an improving column that a restricted row bounds.
    // Known without a look at the objective since the last optimize(objective) when no pivot came
    // after it.
    bool optimizeWouldPivot() const {
        if (pivotCheck != PivotCheck::Unknown) {
            assert((pivotCheck == PivotCheck::Pivots) == scanForPivot());
            return pivotCheck == PivotCheck::Pivots;
        }
        return scanForPivot();
    }

    bool bounds(Symbol symbol) const {
        for (const Symbol basic : rows.holders(symbol))
            if (basic.type != SymbolType::External && rows.find(basic)->coefficientFor(symbol) < 0) return true;
        return false;
    }

    bool scanForPivot() const {
        for (const auto& [symbol, coefficient] : objective.cells()) {
            if (symbol.type == SymbolType::Dummy || coefficient >= 0) continue;
            if (bounds(symbol)) return true;
        }
        return false;
    }

    // At the end of optimize(objective) every improving column is one it passed over as no row
    // bounded it then; a later pivot of that optimize may have bounded it since.
    void notePivotCheck(const std::unordered_set<std::uint64_t>& passedOver) {
        pivotCheck = PivotCheck::Settled;
        for (const std::uint64_t id : passedOver) {
            // Cells are found by id alone.
            const Symbol symbol{id, SymbolType::Slack};
            if (objective.coefficientFor(symbol) < 0 && bounds(symbol)) {
                pivotCheck = PivotCheck::Pivots;
                return;
            }
        }
    }

    // The tableau's own copy, for checking a move against removing and adding in the test build.
    std::unique_ptr<Impl> copy() const {
        auto copied = std::make_unique<Impl>(*this);
        copied->variableBySymbol.clear();
        for (auto& [id, info] : copied->variables) copied->variableBySymbol.emplace(info.symbol.id, &info);
        copied->rows.retieOwners([&](Symbol basic) { return copied->ownerOf(basic); });
        return copied;
    }

    // Every variable's value in the current solution, by variable id.
    std::unordered_map<std::uint64_t, double> solution() const {
        std::unordered_map<std::uint64_t, double> values;
        for (const auto& [id, info] : variables) {
            const Row* row = rows.find(info.symbol);
            values.emplace(id, row ? row->constant() : 0.0);
        }
        return values;
    }

    // A constraint's constant moved by `delta` in place, kept only when the optimum it reaches is
    // feasible and unique; otherwise undone (pivots taken back in reverse, then the constant).
    bool shiftConstantIfUnique(const Tag& tag, double delta) {
        if (tag.marker.type == SymbolType::Dummy && !canShiftEquality(tag.marker)) return false;
        const Uniqueness before = uniqueness;
        pivotLog.clear();
        loggingPivots = true;
        const bool feasible = shiftConstant(tag, delta);
        loggingPivots = false;
        if (feasible && optimumIsUnique()) return true;
        for (auto it = pivotLog.rbegin(); it != pivotLog.rend(); ++it) pivot(it->second, it->first);
        pivotLog.clear();
        (void)shiftConstant(tag, -delta, false);
        infeasible.clear();
        uniqueness = before;
        return false;
    }

    void removeErrorFromObjective(Symbol error, double weight) {
        if (const Row* row = rows.find(error)) {
            noteCostsChanged(*row);
            objective.insert(*row, -weight);
        } else {
            noteCostChanged(error);
            objective.insert(error, -weight);
        }
    }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

std::expected<void, SolverError> Solver::addConstraint(const Constraint& constraint) {
    Impl& s = *impl_;
    if (s.constraints.contains(constraint.identity())) return failure(SolverError::Kind::DuplicateConstraint);
    s.uniqueness = Impl::Uniqueness::Unknown;
    s.pivotCheck = Impl::PivotCheck::Unknown;

    Tag tag;
    std::vector<std::uint64_t> used;
    Row row = s.createRow(constraint, tag, used);
    Symbol subject = Impl::chooseSubject(row, tag);

    if (!subject.isValid() && Impl::allDummies(row)) {
        if (!nearZero(row.constant())) {
            auto conflicts = s.constraintsMarkedIn(row);
            s.discardUnusedVariables(used);
            return failure(SolverError::Kind::UnsatisfiableConstraint, std::move(conflicts));
        }
        subject = tag.marker; // redundant with the required equalities already there
    }

    if (subject.isValid()) {
        row.solveFor(subject);
        s.substitute(subject, row);
        s.rows.insert(subject, std::move(row), s.ownerOf(subject));
    } else {
        std::vector<Constraint> conflicts;
        if (!s.addWithArtificialVariable(row, conflicts)) {
            s.discardUnusedVariables(used);
            return failure(SolverError::Kind::UnsatisfiableConstraint, std::move(conflicts));
        }
    }

    s.retainVariables(used);
    s.constraintByMarker.emplace(tag.marker.id, constraint.identity());
    s.constraints.emplace(constraint.identity(), ConstraintInfo{constraint, tag, std::move(used), s.nextOrder++});
    s.optimize(s.objective);
    s.dualOptimize();
    return {};
}

std::expected<void, SolverError> Solver::removeConstraint(const Constraint& constraint) {
    Impl& s = *impl_;
    auto found = s.constraints.find(constraint.identity());
    if (found == s.constraints.end()) return failure(SolverError::Kind::UnknownConstraint);
    s.uniqueness = Impl::Uniqueness::Unknown;
    s.pivotCheck = Impl::PivotCheck::Unknown;
    ConstraintInfo info = std::move(found->second);
    s.constraints.erase(found);
    s.constraintByMarker.erase(info.tag.marker.id);

    const Strength strength = info.constraint.strength();
    if (info.tag.marker.type == SymbolType::Error) s.removeErrorFromObjective(info.tag.marker, strength.weight());
    if (info.tag.other.type == SymbolType::Error) s.removeErrorFromObjective(info.tag.other, strength.weight());

    if (s.rows.contains(info.tag.marker)) {
        s.rows.erase(info.tag.marker);
    } else if (const Symbol leaving = s.markerLeavingRow(info.tag.marker); leaving.isValid()) {
        Row pivoted = s.rows.extract(leaving);
        pivoted.solveFor(leaving, info.tag.marker);
        s.substitute(info.tag.marker, pivoted);
    }
    s.dropIfDead(info.tag.marker);
    s.dropIfDead(info.tag.other);
    s.optimize(s.objective);
    s.dualOptimize();
    s.releaseVariables(info.variableIds);
    return {};
}

bool Solver::hasConstraint(const Constraint& constraint) const {
    return impl_->constraints.contains(constraint.identity());
}

std::size_t Solver::constraintCount() const { return impl_->constraints.size() - impl_->edits.size(); }

std::expected<void, SolverError> Solver::addEditVariable(const Variable& variable, Strength strength) {
    Impl& s = *impl_;
    if (s.edits.contains(variable.id())) return failure(SolverError::Kind::DuplicateEditVariable);
    if (strength.isRequired()) return failure(SolverError::Kind::RequiredEditStrength);
    Constraint constraint(Expression(variable), Relation::Equal, strength, "edit " + variable.name());
    if (auto added = addConstraint(constraint); !added) return added;
    s.edits.emplace(variable.id(), EditInfo{constraint, s.constraints.at(constraint.identity()).tag, 0});
    return {};
}

std::expected<void, SolverError> Solver::removeEditVariable(const Variable& variable) {
    Impl& s = *impl_;
    auto it = s.edits.find(variable.id());
    if (it == s.edits.end()) return failure(SolverError::Kind::UnknownEditVariable);
    const Constraint constraint = it->second.constraint;
    s.edits.erase(it);
    return removeConstraint(constraint);
}

bool Solver::hasEditVariable(const Variable& variable) const { return impl_->edits.contains(variable.id()); }

std::expected<void, SolverError> Solver::suggestValue(const Variable& variable, double value) {
    Impl& s = *impl_;
    auto it = s.edits.find(variable.id());
    if (it == s.edits.end()) return failure(SolverError::Kind::UnknownEditVariable);
    EditInfo& info = it->second;
    const double delta = value - info.constant;
    info.constant = value;

    // The edit constraint reads `variable - constant = plus - minus`.
    s.shiftConstant(info.tag, -delta);
    return {};
}

bool Solver::replaceConstant(const Constraint& constraint, const Constraint& replacement) {
    Impl& s = *impl_;
    auto found = s.constraints.find(constraint.identity());
    if (found == s.constraints.end() || s.constraints.contains(replacement.identity())) return false;
    const double delta = replacement.expression().constant() - constraint.expression().constant();
    if (s.shiftsLikeRemoveAndAdd(found->second)) {
#ifndef NDEBUG
        // The test build checks the move against removing and adding on a copy of the solver. The
        // copy costs the whole tableau, many times the move: one move in sixteen is checked (a
        // test process makes thousands), rather than a screen test spending a third of its time
        // copying the tableau.
        static std::atomic<std::uint64_t> moves{0};
        std::optional<std::unordered_map<std::uint64_t, double>> expected;
        if (moves.fetch_add(1, std::memory_order_relaxed) % 16 == 0) {
            Solver reference;
            reference.impl_ = s.copy();
            (void)reference.removeConstraint(constraint);
            (void)reference.addConstraint(replacement);
            expected = reference.impl_->solution();
        }
#endif
        (void)s.shiftConstant(found->second.tag, delta);
#ifndef NDEBUG
        if (expected) {
            for (const auto& [id, value] : s.solution())
                assert(std::abs(value - expected->at(id)) <= 1e-7 * std::max(1.0, std::abs(value)));
        }
#endif
    } else if (!s.shiftConstantIfUnique(found->second.tag, delta)) {
        return false;
    }
    // It counts as added now, as it would had it been removed and added.
    ConstraintInfo info = std::move(found->second);
    s.constraints.erase(found);
    info.constraint = replacement;
    info.order = s.nextOrder++;
    s.constraintByMarker[info.tag.marker.id] = replacement.identity();
    s.constraints.emplace(replacement.identity(), std::move(info));
    return true;
}

std::vector<Solver::Content> Solver::contents() const {
    std::unordered_map<const void*, double> suggested;
    for (const auto& [id, edit] : impl_->edits) suggested.emplace(edit.constraint.identity(), edit.constant);
    std::vector<std::pair<std::uint64_t, Content>> ordered;
    for (const auto& [identity, info] : impl_->constraints) {
        const auto edit = suggested.find(identity);
        ordered.push_back({info.order, Content{info.constraint, edit != suggested.end(),
                                               edit != suggested.end() ? edit->second : 0.0}});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Content> contents;
    for (auto& [order, content] : ordered) contents.push_back(std::move(content));
    return contents;
}

void Solver::updateVariables() {
    for (auto& [id, info] : impl_->variables) {
        const Row* row = impl_->rows.find(info.symbol);
        info.written = row ? row->constant() : 0.0;
        info.variable.setValue(info.written);
    }
    impl_->rows.forgetTouched();
    impl_->newVariables.clear();
}

void Solver::updateVariables(std::vector<const Variable*>& changed) {
    Impl& s = *impl_;
    auto write = [&](VariableInfo& info, const Row* row) {
        const double value = row ? row->constant() : 0.0;
        if (value == info.written) return;
        info.written = value;
        info.variable.setValue(value);
        changed.push_back(&info.variable);
    };
    auto writeSymbol = [&](Symbol symbol) {
        if (auto found = s.variableBySymbol.find(symbol.id); found != s.variableBySymbol.end())
            write(*found->second, s.rows.find(symbol));
    };
    if (s.rows.allTouched()) {
        for (auto& [id, info] : s.variables) write(info, s.rows.find(info.symbol));
    } else {
        // A touched symbol's row, when it has one, names the variable's record itself.
        s.rows.forEachTouched([&](Symbol symbol, const Row* row, void* owner) {
            if (row && owner) write(*static_cast<VariableInfo*>(owner), row);
            else writeSymbol(symbol);
        });
        for (const Symbol symbol : s.newVariables) writeSymbol(symbol);
    }
    s.rows.forgetTouched();
    s.newVariables.clear();
}

void Solver::reset() { impl_ = std::make_unique<Impl>(); }

Solver::Size Solver::size() const {
    Size size;
    impl_->rows.forEachRow([&](Symbol, const Row& row) {
        ++size.rows;
        size.cells += row.cells().size();
    });
    size.objectiveCells = impl_->objective.cells().size();
    return size;
}

} // namespace ui::cassowary
