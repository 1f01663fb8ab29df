#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/layout/cassowary/Expression.h"
#include "platform/ui/layout/cassowary/Strength.h"

namespace ui::cassowary {

enum class Relation { LessThanOrEqual, Equal, GreaterThanOrEqual };

// `expression relation 0` at a strength. A constraint is a handle: copies are the same constraint,
// which is what the solver adds and removes. Its contents never change once made.
class Constraint {
public:
    Constraint(Expression expression, Relation relation, Strength strength = Strength::required(),
               std::string name = {});
    // The same, named when the name is first asked for: `describe` makes it then (for callers
    // whose names cost more to make than the constraint, and are seldom read).
    Constraint(Expression expression, Relation relation, Strength strength, std::function<std::string()> describe);
    // The same equation at another strength (a new constraint).
    Constraint withStrength(Strength strength) const;

    const Expression& expression() const { return data_->expression; }
    Relation relation() const { return data_->relation; }
    Strength strength() const { return data_->strength; }
    // What the constraint is called in diagnostics.
    const std::string& name() const;
    // True when the variables' current values break it (beyond rounding).
    bool isViolated() const;

    const void* identity() const { return data_.get(); }
    bool sameAs(const Constraint& other) const { return data_ == other.data_; }

private:
    struct Data {
        Expression expression;
        Relation relation;
        Strength strength;
        mutable std::string name;
        mutable std::function<std::string()> describe;
    };
    std::shared_ptr<const Data> data_;
};

// Building constraints: `x + 10 == y`, `w >= 44`, `(a <= b) | Strength::weak()`.
Constraint operator==(const Expression& lhs, const Expression& rhs);
Constraint operator<=(const Expression& lhs, const Expression& rhs);
Constraint operator>=(const Expression& lhs, const Expression& rhs);
Constraint operator|(const Constraint& constraint, Strength strength);

} // namespace ui::cassowary
