#include "platform/ui/layout/cassowary/Solver.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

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
    std::unordered_map<std::uint64_t, EditInfo> edits;
    Tableau rows;
    std::vector<Symbol> infeasible;
    Row objective;
    Row* artificial = nullptr;
    std::uint64_t nextSymbolId = 1;
    std::uint64_t nextOrder = 0;

    Symbol newSymbol(SymbolType type) { return Symbol{nextSymbolId++, type}; }

    Symbol symbolFor(const Variable& variable, std::vector<std::uint64_t>& used) {
        auto [it, inserted] = variables.try_emplace(variable.id(), VariableInfo{variable, Symbol{}, 0});
        if (inserted) it->second.symbol = newSymbol(SymbolType::External);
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
            if (it != variables.end() && it->second.uses == 0) variables.erase(it);
        }
    }

    void releaseVariables(const std::vector<std::uint64_t>& ids) {
        for (auto id : ids) {
            auto it = variables.find(id);
            if (it == variables.end() || --it->second.uses > 0) continue;
            if (rows.contains(it->second.symbol)) rows.erase(it->second.symbol);
            variables.erase(it);
        }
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
        objective.substitute(symbol, row);
        if (artificial) artificial->substitute(symbol, row);
    }

    void pivot(Symbol leaving, Symbol entering) {
        Row row = rows.extract(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        rows.insert(entering, std::move(row));
    }

    // Primal simplex on `goal`: lowest-numbered improving column, lowest-numbered row among the
    // tightest ratios (Bland's rule, so degenerate pivots cannot cycle); only the rows holding the
    // entering symbol can bound it. An objective of weighted
    // errors cannot fall without bound, so an improving column that no row limits is rounding left
    // over from earlier pivots (weights reach 1e10): it is passed over, and the columns after it
    // are still tried, rather than ending the search with the optimum not reached.
    void optimize(const Row& goal) {
        std::vector<Symbol> unbounded;
        for (;;) {
            Symbol entering;
            for (const auto& [symbol, coefficient] : goal.cells()) {
                if (symbol.type != SymbolType::Dummy && coefficient < 0 &&
                    std::find(unbounded.begin(), unbounded.end(), symbol) == unbounded.end()) {
                    entering = symbol;
                    break;
                }
            }
            if (!entering.isValid()) return;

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
                unbounded.push_back(entering);
                continue;
            }
            pivot(leaving, entering);
        }
    }

    // Dual simplex: restores feasibility of rows made negative by edits, keeping optimality.
    void dualOptimize() {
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
            if (!entering.isValid()) continue;
            pivot(leaving, entering);
        }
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
                rows.insert(entering, std::move(artRow));
            }
        }
        rows.removeEverywhere(art);
        objective.remove(art);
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
    // symbol's likewise), else the rows that hold it. Rows left below zero go to the dual simplex;
    // optimality holds, as the objective's coefficients do not change.
    void shiftConstant(const Tag& tag, double delta) {
        if (rows.contains(tag.marker)) {
            if (rows.addToConstant(tag.marker, -delta / tag.markerCoefficient) < 0) infeasible.push_back(tag.marker);
        } else if (tag.other.isValid() && rows.contains(tag.other)) {
            if (rows.addToConstant(tag.other, -delta / tag.otherCoefficient) < 0) infeasible.push_back(tag.other);
        } else {
            const double shift = delta / tag.markerCoefficient;
            std::vector<Symbol> holders = rows.holders(tag.marker);
            std::sort(holders.begin(), holders.end());
            for (const Symbol basic : holders) {
                const double coefficient = rows.find(basic)->coefficientFor(tag.marker);
                if (coefficient != 0 && rows.addToConstant(basic, shift * coefficient) < 0 &&
                    basic.type != SymbolType::External) {
                    infeasible.push_back(basic);
                }
            }
            objective.add(shift * objective.coefficientFor(tag.marker));
        }
        dualOptimize();
    }

    void removeErrorFromObjective(Symbol error, double weight) {
        if (const Row* row = rows.find(error)) {
            objective.insert(*row, -weight);
        } else {
            objective.insert(error, -weight);
        }
    }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

std::expected<void, SolverError> Solver::addConstraint(const Constraint& constraint) {
    Impl& s = *impl_;
    if (s.constraints.contains(constraint.identity())) return failure(SolverError::Kind::DuplicateConstraint);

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
        s.rows.insert(subject, std::move(row));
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
        info.variable.setValue(row ? row->constant() : 0.0);
    }
}

void Solver::reset() { impl_ = std::make_unique<Impl>(); }

} // namespace ui::cassowary
