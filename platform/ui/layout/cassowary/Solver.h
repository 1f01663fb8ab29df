#pragma once

#include <cstddef>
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
    // Forgets every constraint and edit variable.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui::cassowary
