#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/layout/LayoutItem.h"

namespace ui {

class LayoutConstraint;

// A constant as the constraint-building helper takes it: one number, or per-attribute parts.
using HelperConstant = std::variant<double, core::Size, core::Point, core::EdgeInsets>;

// The value a helper constant gives one attribute: a size's width for the width, a point's y for
// vertical positions, insets inwards (bottom and trailing negative). As an inset, a number is the
// same inset on every edge.
double helperConstantFor(LayoutAttribute attribute, const HelperConstant& constant, bool asInset);

// What one statement of the constraint-building helper made: a LayoutConstraint per attribute.
// Keep it to change the offset later or to switch the statement off and on.
class Constraint {
public:
    explicit Constraint(std::vector<std::shared_ptr<LayoutConstraint>> constraints = {});

    const std::vector<std::shared_ptr<LayoutConstraint>>& layoutConstraints() const { return constraints_; }
    bool isActive() const;
    void activate();
    void deactivate();

    Constraint& updateOffset(double amount);
    Constraint& updateOffset(core::Point amount);
    Constraint& updateOffset(core::Size amount);
    Constraint& updateInset(double amount);
    Constraint& updateInset(core::EdgeInsets insets);
    Constraint& updatePriority(float priority);

private:
    friend class ConstraintMaker;
    Constraint& updateConstant(const HelperConstant& constant, bool asInset);

    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
};

} // namespace ui
