/*
 * Turns a view or guide plus an attribute into a linear expression over four solver variables:
 * left, top, width and height. Other edges and centres are derived from those, so constraints on
 * different attributes of one item meet in the same unknowns. Items hold raw pointers with a weak
 * reference beside them to tell whether the target still exists. variables() and expression() do
 * not check it, so isAlive() has to be tested first.
 */
#include "platform/ui/layout/LayoutItem.h"

#include <cstdio>

#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/views/View.h"

namespace ui {

const char* layoutAttributeName(LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::NotAnAttribute: return "notAnAttribute";
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
    case LayoutAttribute::FirstBaseline: return "firstBaseline";
    case LayoutAttribute::LastBaseline: return "lastBaseline";
    }
    return "?";
}

bool isDimension(LayoutAttribute attribute) {
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

LayoutRectVariables::LayoutRectVariables() = default;

LayoutRectVariables::LayoutRectVariables(const std::string& owner)
    : left(owner + ".left"), top(owner + ".top"), width(owner + ".width"), height(owner + ".height") {}

// An object that no shared_ptr owns yet yields an empty weak reference. The item is then untracked
// and always reads as alive, so its target must outlive it.
LayoutItem::LayoutItem(View& view) : view_(&view), life_(view.weak_from_this()), tracked_(!life_.expired()) {}

LayoutItem::LayoutItem(LayoutGuide& guide)
    : guide_(&guide), life_(guide.weak_from_this()), tracked_(!life_.expired()) {}

bool LayoutItem::isAlive() const { return !tracked_ || !life_.expired(); }

View* LayoutItem::owningView() const {
    if (!isAlive()) return nullptr;
    return view_ ? view_ : guide_ ? guide_->owningView() : nullptr;
}

// Needs a non-empty item: with neither pointer set, the guide branch would dereference null.
LayoutRectVariables& LayoutItem::variables() const {
    if (view_) return layoutStateOf(*view_).variables();
    return guide_->variables();
}

// Leading and trailing are plain left and right, with no mirroring. With left 10 and width 100,
// trailing is 110 and centerX is 60.
cassowary::Expression LayoutItem::expression(LayoutAttribute attribute) const {
    const LayoutRectVariables& v = variables();
    using cassowary::Expression;
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading: return Expression(v.left);
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing: return v.left + v.width;
    case LayoutAttribute::Top: return Expression(v.top);
    case LayoutAttribute::Bottom: return v.top + v.height;
    case LayoutAttribute::Width: return Expression(v.width);
    case LayoutAttribute::Height: return Expression(v.height);
    case LayoutAttribute::CenterX: return v.left + v.width * 0.5;
    case LayoutAttribute::CenterY: return v.top + v.height * 0.5;
    case LayoutAttribute::FirstBaseline:
        if (view_) {
            // The offset goes in as a constant, so a changed baseline shows only in an expression
            // built afterwards. Guides, and views without a baseline, use the bottom edge.
            if (auto offset = view_->firstBaselineOffsetFromTop()) return v.top + *offset;
        }
        return v.top + v.height;
    case LayoutAttribute::LastBaseline:
        if (view_) {
            if (auto offset = view_->lastBaselineOffsetFromBottom()) return v.top + v.height - *offset;
        }
        return v.top + v.height;
    case LayoutAttribute::NotAnAttribute: break;
    }
    // A constant zero adds no unknowns to a relation that uses it.
    return Expression(0.0);
}

std::string LayoutItem::name() const {
    if (!isAlive()) return "<gone>";
    // Room for the longer prefix, a 64-bit address written with 0x, and the terminator: 12 + 18 +
    // 1 = 31 characters.
    char address[32];
    if (view_) {
        if (!view_->accessibilityIdentifier().empty()) return view_->accessibilityIdentifier();
        std::snprintf(address, sizeof address, "View:%p", static_cast<const void*>(view_));
        return address;
    }
    if (guide_) {
        if (!guide_->identifier().empty()) return guide_->identifier();
        std::snprintf(address, sizeof address, "LayoutGuide:%p", static_cast<const void*>(guide_));
        return address;
    }
    return "<none>";
}

} // namespace ui
