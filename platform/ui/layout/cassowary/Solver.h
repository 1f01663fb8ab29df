#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layout/cassowary/Constraint.h"

namespace ui::cassowary {

struct SolverError {
    enum class Kind {
        DuplicateConstraint,
        UnknownConstraint,
        // A required constraint that cannot hold together with the required ones already added.
        // The solver is left as it was before the call.
        UnsatisfiableConstraint,
        DuplicateEditVariable,
        UnknownEditVariable,
        // Edit variables are suggestions; they cannot be required.
        RequiredEditStrength,
    };
    Kind kind;
    // For UnsatisfiableConstraint: the required constraints already in the solver that the
    // rejected one contradicts (as far as the tableau shows them).
    std::vector<Constraint> conflicts;
};

// An incremental Cassowary solver (Badros, Borning and Stuckey, 2001): a simplex tableau kept
// optimal as constraints come and go, with optional constraints weighed by strength through error
// variables, and edit variables whose suggested values are folded in by dual simplex re-optimisation.
// Pivot choices follow a fixed symbol order, so the same calls always give the same solution.
class Solver {
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    std::expected<void, SolverError> addConstraint(const Constraint& constraint);
    std::expected<void, SolverError> removeConstraint(const Constraint& constraint);
    bool hasConstraint(const Constraint& constraint) const;
    std::size_t constraintCount() const;

    std::expected<void, SolverError> addEditVariable(const Variable& variable, Strength strength);
    std::expected<void, SolverError> removeEditVariable(const Variable& variable);
    bool hasEditVariable(const Variable& variable) const;
    std::expected<void, SolverError> suggestValue(const Variable& variable, double value);

    // Moves the constant of a constraint in the solver: `replacement` is `constraint` with another
    // constant in its expression (same terms, relation and strength), and takes its place. The
    // move is folded into the tableau where it stands, as an edit variable's new value is, when
    // that ends where removing and adding would: when the solution it reaches is the only optimal
    // one for the variables, or when removing and adding would leave the tableau's rows as they
    // are with the constant moved (a required equality held by variables' rows alone, without
    // pivots either way); then the answer is true.
    // Otherwise (several layouts equally good, or a required constraint that cannot hold at the
    // new constant) nothing changes and the answer is false: the caller removes the constraint and
    // adds the replacement, which settles such cases the way it always has.
    bool replaceConstant(const Constraint& constraint, const Constraint& replacement);

    // What the solver holds, in the order it was added: each constraint, and each edit variable
    // (its edit constraint) with the value last suggested. Enough to set up the same system again,
    // here or in another solver.
    struct Content {
        Constraint constraint;
        bool isEdit = false;
        double suggestedValue = 0;
    };
    std::vector<Content> contents() const;

    // Writes the current solution into every variable the solver knows.
    void updateVariables();
    // Writes the current solution into the variables it may have moved since the last update,
    // and lists those whose value did change (the solver's own copies of the handles, valid until
    // it next changes). Values written into the variables by anyone else meanwhile are not looked
    // at.
    void updateVariables(std::vector<const Variable*>& changed);
    // Forgets every constraint and edit variable.
    void reset();

    // How much the tableau holds: its rows, the cells of all of them, and the cells of the
    // objective. Constraints and edit variables that came and went leave none of them behind.
    struct Size {
        std::size_t rows = 0;
        std::size_t cells = 0;
        std::size_t objectiveCells = 0;
    };
    Size size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui::cassowary
