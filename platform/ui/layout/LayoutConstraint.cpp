/*
 * Holds one layout relation between two items and hands it to the view tree. Creation only stores
 * the terms; setActive finds the closest common ancestor of both items' views and asks that view
 * to add the constraint, or asks the current owner to remove it. Activity is read from owner_,
 * which is not written here. While a constraint is active, a changed constant or priority is
 * reported to LayoutEngine, whose next pass can then re-read just that constraint.
 */
#include "platform/ui/layout/LayoutConstraint.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/views/View.h"

namespace ui {

namespace {

View* closestCommonAncestor(View* a, View* b) {
    // With one view missing the other is the answer, so a width held to a constant lands on its
    // own view; two missing views give null.
    if (!a || !b) return a ? a : b;
    // The walk starts at `a` itself, so when `b` lies inside `a` the result is `a`, not its
    // superview.
    for (View* x = a; x; x = x->superview()) {
        if (b->isDescendant(x)) return x;
    }
    return nullptr;
}

std::string formatNumber(double value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 12.0 reads "12", 1234567 reads
    // "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(LayoutItem firstItem, LayoutAttribute firstAttribute,
                                                         LayoutRelation relation, LayoutItem secondItem,
                                                         LayoutAttribute secondAttribute, double multiplier,
                                                         double constant) {
    return std::make_shared<LayoutConstraint>(firstItem, firstAttribute, relation, secondItem, secondAttribute,
                                              multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(LayoutItem item, LayoutAttribute attribute,
                                                         LayoutRelation relation, double constant) {
    return std::make_shared<LayoutConstraint>(item, attribute, relation, LayoutItem{},
                                              LayoutAttribute::NotAnAttribute, 1.0, constant);
}

LayoutConstraint::LayoutConstraint(LayoutItem firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   LayoutItem secondItem, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : firstItem_(firstItem), firstAttribute_(firstAttribute), relation_(relation), secondItem_(secondItem),
      secondAttribute_(secondItem ? secondAttribute : LayoutAttribute::NotAnAttribute), multiplier_(multiplier),
      constant_(constant) {}

LayoutConstraint::~LayoutConstraint() = default;

void LayoutConstraint::setConstant(double constant) {
    if (constant_ == constant) return;
    constant_ = constant;
    if (isActive()) LayoutEngine::noteConstraintChange(*this);
}

void LayoutConstraint::setPriority(float priority) {
    // Clamping comes before the comparison, so 1200 on a required constraint becomes 1000 and
    // notes no change.
    priority = std::clamp(priority, 1.0f, requiredPriority);
    if (priority_ == priority) return;
    priority_ = priority;
    if (isActive()) LayoutEngine::noteConstraintChange(*this);
}

void LayoutConstraint::setActive(bool active) {
    if (active == isActive()) return;
    if (!active) {
        // shared_from_this needs a shared_ptr to own the constraint already, which make() ensures.
        owner_->removeConstraint(shared_from_this());
        return;
    }
    View* owner = closestCommonAncestor(firstItem_.owningView(), secondItem_.owningView());
    if (!owner) {
        std::fprintf(stderr, "[Layout] Cannot activate %s: its items have no common ancestor\n",
                     description().c_str());
        return;
    }
    owner->addConstraint(shared_from_this());
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    // Null entries are skipped, and one that finds no common ancestor does not stop those after
    // it.
    for (const auto& constraint : constraints) {
        if (constraint) constraint->setActive(true);
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) {
        if (constraint) constraint->setActive(false);
    }
}

bool LayoutConstraint::references(const View* view) const {
    return (firstItem_.owningView() == view) || (secondItem_ && secondItem_.owningView() == view);
}

std::string LayoutConstraint::description() const {
    // Indexed by the relation's numeric value, so this order must match the LayoutRelation
    // enumerators.
    static constexpr const char* relations[] = {" <= ", " == ", " >= "};
    std::string text = firstItem_.name() + "." + layoutAttributeName(firstAttribute_) +
                       relations[static_cast<int>(relation_)];
    if (secondItem_) {
        if (multiplier_ != 1) text += formatNumber(multiplier_) + " * ";
        text += secondItem_.name() + "." + layoutAttributeName(secondAttribute_);
        if (constant_ > 0) text += " + " + formatNumber(constant_);
        // The sign goes into the operator, so -8 reads " - 8"; a zero constant prints nothing.
        if (constant_ < 0) text += " - " + formatNumber(-constant_);
    } else {
        text += formatNumber(constant_);
    }
    if (priority_ < requiredPriority) text += " @" + formatNumber(priority_);
    if (!identifier_.empty()) text += " \"" + identifier_ + "\"";
    return text;
}

} // namespace ui
