/*
 * Works out the constant each attribute gets from one number, size, point or set of insets, and
 * applies such constants to a group of existing constraints. Every updateOffset and updateInset
 * overload ends in updateConstant, which asks helperConstantFor for a value per constraint based
 * on its first attribute. Activation is passed on to LayoutConstraint for the whole group.
 */
#include "platform/ui/layout/Constraint.h"

#include "platform/ui/layout/LayoutConstraint.h"

namespace ui {

namespace {

bool isHorizontal(LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::CenterX: return true;
    default: return false;
    }
}

// Positive insets move edges inwards, so far edges and sizes turn negative. With left 10 and right
// 4, Left gets 10, Right -4, Width -14 and CenterX (10 - 4) / 2 = 3, the middle of the remaining
// space.
double insetFor(LayoutAttribute attribute, const core::EdgeInsets& insets) {
    switch (attribute) {
    case LayoutAttribute::Top:
    case LayoutAttribute::FirstBaseline: return insets.top;
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading: return insets.left;
    case LayoutAttribute::Bottom:
    case LayoutAttribute::LastBaseline: return -insets.bottom;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing: return -insets.right;
    case LayoutAttribute::Width: return -(insets.left + insets.right);
    case LayoutAttribute::Height: return -(insets.top + insets.bottom);
    case LayoutAttribute::CenterX: return (insets.left - insets.right) / 2;
    case LayoutAttribute::CenterY: return (insets.top - insets.bottom) / 2;
    case LayoutAttribute::NotAnAttribute: break;
    }
    return 0;
}

} // namespace

double helperConstantFor(LayoutAttribute attribute, const HelperConstant& constant, bool asInset) {
    if (const double* number = std::get_if<double>(&constant)) {
        // For 8 as an inset, Left gets 8, Right -8 and Width -16; as an offset, all three get 8.
        return asInset ? insetFor(attribute, {*number, *number, *number, *number}) : *number;
    }
    if (const core::Size* size = std::get_if<core::Size>(&constant)) {
        if (attribute == LayoutAttribute::Width) return size->width;
        if (attribute == LayoutAttribute::Height) return size->height;
        // Parts that do not fit the attribute count as 0, so a size leaves positions unshifted, as
        // a point leaves sizes unchanged below.
        return 0;
    }
    if (const core::Point* point = std::get_if<core::Point>(&constant)) {
        if (isDimension(attribute)) return 0;
        return isHorizontal(attribute) ? point->x : point->y;
    }
    // Insets are the one alternative left here, and they act as insets whatever asInset says.
    return insetFor(attribute, std::get<core::EdgeInsets>(constant));
}

Constraint::Constraint(std::vector<std::shared_ptr<LayoutConstraint>> constraints)
    : constraints_(std::move(constraints)) {}

// One active member is enough; an empty group is inactive.
bool Constraint::isActive() const {
    for (const auto& constraint : constraints_) {
        if (constraint->isActive()) return true;
    }
    return false;
}

void Constraint::activate() { LayoutConstraint::activate(constraints_); }
void Constraint::deactivate() { LayoutConstraint::deactivate(constraints_); }

Constraint& Constraint::updateConstant(const HelperConstant& constant, bool asInset) {
    for (const auto& constraint : constraints_) {
        // Replaces the old constant instead of adding to it, so repeating the same update has no
        // further effect.
        constraint->setConstant(helperConstantFor(constraint->firstAttribute(), constant, asInset));
    }
    return *this;
}

Constraint& Constraint::updateOffset(double amount) { return updateConstant(amount, false); }
Constraint& Constraint::updateOffset(core::Point amount) { return updateConstant(amount, false); }
Constraint& Constraint::updateOffset(core::Size amount) { return updateConstant(amount, false); }
Constraint& Constraint::updateInset(double amount) { return updateConstant(amount, true); }
Constraint& Constraint::updateInset(core::EdgeInsets insets) { return updateConstant(insets, true); }

Constraint& Constraint::updatePriority(float priority) {
    for (const auto& constraint : constraints_) constraint->setPriority(priority);
    return *this;
}

} // namespace ui
