/*
 * Builds layout constraints from pairs of anchors or from an anchor and a constant. The public
 * methods only choose the relation; both relate overloads then pass the anchor's item and
 * attribute as the first side to LayoutConstraint::make. The result goes straight back to the
 * caller, and nothing is kept here.
 */
#include "platform/ui/layout/Anchors.h"

namespace ui {

// This anchor is the first side and other the second, so the order matters for inequalities: a
// width related to another with multiplier 0.5 and constant 8 means width = 0.5 * other + 8.
std::shared_ptr<LayoutConstraint> LayoutAnchor::relate(LayoutRelation relation, const LayoutAnchor& other,
                                                       double multiplier, double constant) const {
    return LayoutConstraint::make(item_, attribute_, relation, other.item_, other.attribute_, multiplier, constant);
}

// There is no second item here, so the constant is the whole right-hand side, as in width = 100.
std::shared_ptr<LayoutConstraint> LayoutAnchor::relate(LayoutRelation relation, double constant) const {
    return LayoutConstraint::make(item_, attribute_, relation, constant);
}

std::shared_ptr<LayoutConstraint> LayoutDimension::constraintEqualToConstant(double constant) const {
    return relate(LayoutRelation::Equal, constant);
}
std::shared_ptr<LayoutConstraint> LayoutDimension::constraintGreaterThanOrEqualToConstant(double constant) const {
    return relate(LayoutRelation::GreaterThanOrEqual, constant);
}
std::shared_ptr<LayoutConstraint> LayoutDimension::constraintLessThanOrEqualToConstant(double constant) const {
    return relate(LayoutRelation::LessThanOrEqual, constant);
}
std::shared_ptr<LayoutConstraint> LayoutDimension::constraintEqualTo(const LayoutDimension& other, double multiplier,
                                                                     double constant) const {
    return relate(LayoutRelation::Equal, other, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutDimension::constraintGreaterThanOrEqualTo(const LayoutDimension& other,
                                                                                  double multiplier,
                                                                                  double constant) const {
    return relate(LayoutRelation::GreaterThanOrEqual, other, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutDimension::constraintLessThanOrEqualTo(const LayoutDimension& other,
                                                                               double multiplier,
                                                                               double constant) const {
    return relate(LayoutRelation::LessThanOrEqual, other, multiplier, constant);
}

} // namespace ui
