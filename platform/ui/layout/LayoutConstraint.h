#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layout/LayoutItem.h"

namespace ui {

// `firstItem.firstAttribute  relation  multiplier * secondItem.secondAttribute + constant` at a
// priority (1...1000, 1000 = required). An active constraint is installed on the closest common
// ancestor of its items and takes part in every layout pass of that view tree; the constant and
// the priority may change later and take effect in the next pass.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static constexpr float requiredPriority = 1000;

    static std::shared_ptr<LayoutConstraint> make(LayoutItem firstItem, LayoutAttribute firstAttribute,
                                                  LayoutRelation relation, LayoutItem secondItem,
                                                  LayoutAttribute secondAttribute, double multiplier = 1,
                                                  double constant = 0);
    // A constraint on one item alone (a width or height equal to a constant).
    static std::shared_ptr<LayoutConstraint> make(LayoutItem item, LayoutAttribute attribute,
                                                  LayoutRelation relation, double constant);

    LayoutConstraint(LayoutItem firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                     LayoutItem secondItem, LayoutAttribute secondAttribute, double multiplier, double constant);
    ~LayoutConstraint();
    LayoutConstraint(const LayoutConstraint&) = delete;
    LayoutConstraint& operator=(const LayoutConstraint&) = delete;

    const LayoutItem& firstItem() const { return firstItem_; }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    const LayoutItem& secondItem() const { return secondItem_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    void setConstant(double constant);
    float priority() const { return priority_; }
    // Clamped to 1...1000.
    void setPriority(float priority);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    bool isActive() const { return owner_ != nullptr; }
    // Activating installs the constraint on the closest common ancestor of its items; items with
    // no common ancestor cannot be related, and the constraint stays inactive with a console line.
    void setActive(bool active);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // The view whose constraints() holds it while active.
    View* owner() const { return owner_; }
    // True when the constraint mentions `view` or a guide owned by it.
    bool references(const View* view) const;
    // For console lines: `label.top == header.bottom + 12 @750 "identifier"`.
    std::string description() const;

private:
    friend class View;
    friend struct ViewLayoutState;
    View* owner_ = nullptr;

    LayoutItem firstItem_;
    LayoutAttribute firstAttribute_;
    LayoutRelation relation_;
    LayoutItem secondItem_;
    LayoutAttribute secondAttribute_;
    double multiplier_;
    double constant_;
    float priority_ = requiredPriority;
    std::string identifier_;
};

} // namespace ui
