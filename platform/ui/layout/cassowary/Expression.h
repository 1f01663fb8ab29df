#pragma once

#include <vector>

#include "platform/ui/layout/cassowary/Variable.h"

namespace ui::cassowary {

struct Term {
    Variable variable;
    double coefficient = 1;
};

// A linear expression: sum of coefficient * variable, plus a constant.
class Expression {
public:
    Expression(double constant = 0) : constant_(constant) {} // NOLINT: numbers read as expressions
    Expression(const Variable& variable, double coefficient = 1) // NOLINT: variables read as expressions
        : terms_{Term{variable, coefficient}} {}
    Expression(std::vector<Term> terms, double constant) : terms_(std::move(terms)), constant_(constant) {}

    const std::vector<Term>& terms() const { return terms_; }
    double constant() const { return constant_; }
    // Value with the variables' current values.
    double value() const;

    Expression& operator+=(const Expression& other);
    Expression& operator-=(const Expression& other);
    Expression& operator*=(double factor);

private:
    std::vector<Term> terms_;
    double constant_ = 0;
};

Expression operator+(Expression lhs, const Expression& rhs);
Expression operator-(Expression lhs, const Expression& rhs);
Expression operator-(Expression operand);
Expression operator*(Expression lhs, double factor);
Expression operator*(double factor, Expression rhs);
Expression operator/(Expression lhs, double divisor);

} // namespace ui::cassowary
