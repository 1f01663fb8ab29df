/*
 * Gives views and guides typed handles from which constraints are made. LayoutAnchor holds the
 * item and attribute and keeps the untyped relate methods protected; the derived types open up
 * just the combinations that make sense. The axis is a template parameter, so relating an X
 * position to a Y position fails to compile instead of failing during layout.
 */
#pragma once

#include <memory>

#include "platform/ui/layout/AnchorKinds.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace ui {

// One attribute of a view or guide, the factory of constraints between like attributes. Anchors
// are small values; the constraints they make are inactive until activated.
class LayoutAnchor {
public:
    LayoutAnchor(LayoutItem item, LayoutAttribute attribute) : item_(item), attribute_(attribute) {}

    const LayoutItem& item() const { return item_; }
    LayoutAttribute attribute() const { return attribute_; }

protected:
    // Protected because it accepts any two attributes; the typed methods of the derived classes
    // are what keep unlike anchors apart.
    std::shared_ptr<LayoutConstraint> relate(LayoutRelation relation, const LayoutAnchor& other, double multiplier,
                                             double constant) const;
    std::shared_ptr<LayoutConstraint> relate(LayoutRelation relation, double constant) const;

private:
    LayoutItem item_;
    LayoutAttribute attribute_;
};

// Positions along one axis (AnchorKinds.h names the two kinds).
template <AnchorAxis Axis>
class LayoutAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    // Positions use a fixed multiplier of 1 and vary only by the constant. The parameter type has
    // the same Axis as this anchor, which is where a mix of axes is rejected.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAxisAnchor& other, double constant = 0) const {
        return relate(LayoutRelation::Equal, other, 1, constant);
    }
    // With a constant of 8, b's top against a's bottom means b.top >= a.bottom + 8.
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAxisAnchor& other,
                                                                     double constant = 0) const {
        return relate(LayoutRelation::GreaterThanOrEqual, other, 1, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAxisAnchor& other,
                                                                  double constant = 0) const {
        return relate(LayoutRelation::LessThanOrEqual, other, 1, constant);
    }
};

// Sizes: width and height, against constants or (scaled) other dimensions.
class LayoutDimension : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;
    // The multiplier comes before the constant, so a lone extra argument scales: passing 2 asks
    // for twice the other size, not 2 points more.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutDimension& other, double multiplier = 1,
                                                        double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutDimension& other,
                                                                     double multiplier = 1,
                                                                     double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutDimension& other,
                                                                  double multiplier = 1, double constant = 0) const;
};

} // namespace ui
