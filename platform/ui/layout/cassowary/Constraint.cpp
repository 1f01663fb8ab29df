/*
 * Builds constraints of the form `expression relation 0` and tests them against current values.
 * The comparison operators move both sides into one expression by subtraction, and copies of the
 * result share one data block. withStrength() makes a separate block, so the solver sees a
 * different constraint.
 */
#include "platform/ui/layout/cassowary/Constraint.h"

#include <cmath>

namespace ui::cassowary {

Constraint::Constraint(Expression expression, Relation relation, Strength strength, std::string name)
    : data_(std::make_shared<const Data>(Data{std::move(expression), relation, strength, std::move(name), {}})) {}

Constraint::Constraint(Expression expression, Relation relation, Strength strength,
                       std::function<std::string()> describe)
    : data_(std::make_shared<const Data>(Data{std::move(expression), relation, strength, {}, std::move(describe)})) {}

const std::string& Constraint::name() const {
    // The callback runs once: its result is stored and the callback released, along with whatever
    // it captured.
    if (data_->describe) {
        data_->name = data_->describe();
        data_->describe = nullptr;
    }
    return data_->name;
}

Constraint Constraint::withStrength(Strength strength) const {
    // Asking for the name here runs a pending describe callback straight away.
    return Constraint(data_->expression, data_->relation, strength, name());
}

bool Constraint::isViolated() const {
    constexpr double tolerance = 1e-6;
    // For `x + 10 <= y` with x = 5 and y = 12 the value is 5 + 10 - 12 = 3, which is above the
    // tolerance, so it is violated.
    const double value = data_->expression.value();
    switch (data_->relation) {
    case Relation::LessThanOrEqual: return value > tolerance;
    case Relation::GreaterThanOrEqual: return value < -tolerance;
    case Relation::Equal: return std::abs(value) > tolerance;
    }
    return false;
}

Constraint operator==(const Expression& lhs, const Expression& rhs) { return Constraint(lhs - rhs, Relation::Equal); }
Constraint operator<=(const Expression& lhs, const Expression& rhs) {
    return Constraint(lhs - rhs, Relation::LessThanOrEqual);
}
Constraint operator>=(const Expression& lhs, const Expression& rhs) {
    return Constraint(lhs - rhs, Relation::GreaterThanOrEqual);
}
Constraint operator|(const Constraint& constraint, Strength strength) { return constraint.withStrength(strength); }

} // namespace ui::cassowary
