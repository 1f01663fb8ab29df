/*
 * Linear arithmetic on lists of terms plus a constant. The binary operators take their left
 * operand by value and apply the compound ones to that copy, so the caller's expressions stay
 * unchanged.
 */
#include "platform/ui/layout/cassowary/Expression.h"

namespace ui::cassowary {

double Expression::value() const {
    double sum = constant_;
    for (const auto& term : terms_) sum += term.coefficient * term.variable.value();
    return sum;
}

Expression& Expression::operator+=(const Expression& other) {
    // Terms are appended without merging, so `x + x` holds two terms of x. value() sums both, and
    // the same goes for `x - x`, which keeps coefficients 1 and -1.
    terms_.insert(terms_.end(), other.terms_.begin(), other.terms_.end());
    constant_ += other.constant_;
    return *this;
}

Expression& Expression::operator-=(const Expression& other) {
    for (const auto& term : other.terms_) terms_.push_back(Term{term.variable, -term.coefficient});
    constant_ -= other.constant_;
    return *this;
}

Expression& Expression::operator*=(double factor) {
    for (auto& term : terms_) term.coefficient *= factor;
    constant_ *= factor;
    return *this;
}

Expression operator+(Expression lhs, const Expression& rhs) { return lhs += rhs; }
Expression operator-(Expression lhs, const Expression& rhs) { return lhs -= rhs; }
Expression operator-(Expression operand) { return operand *= -1; }
Expression operator*(Expression lhs, double factor) { return lhs *= factor; }
Expression operator*(double factor, Expression rhs) { return rhs *= factor; }
Expression operator/(Expression lhs, double divisor) { return lhs *= 1.0 / divisor; }

} // namespace ui::cassowary
