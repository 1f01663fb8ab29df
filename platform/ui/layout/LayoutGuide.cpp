/*
 * Answers where a guide lies and builds the anchors used to constrain it. Guides tied to a view's
 * own geometry are worked out from that view's current bounds and insets at each call, while free
 * and scroll-content guides report the stored solvedFrame_, which is only read here. Each anchor
 * is made from the guide and one attribute.
 */
#include "platform/ui/layout/LayoutGuide.h"

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/views/View.h"

namespace ui {

namespace {
const char* kindName(LayoutGuide::Kind kind) {
    switch (kind) {
    case LayoutGuide::Kind::Free: return "guide";
    case LayoutGuide::Kind::SafeArea: return "safeArea";
    case LayoutGuide::Kind::LayoutMargins: return "layoutMargins";
    case LayoutGuide::Kind::ScrollContent: return "content";
    case LayoutGuide::Kind::ScrollFrame: return "frame";
    }
    return "guide";
}
} // namespace

// The kind's name prefixes the solver variables, as in "safeArea.left". A later setIdentifier does
// not rename them.
LayoutGuide::LayoutGuide(Kind kind) : kind_(kind), variables_(kindName(kind)) {}

LayoutGuide::~LayoutGuide() = default;

// Without an owning view there are no bounds to measure, so the stored frame is returned whatever
// the kind.
Rect LayoutGuide::layoutFrame() const {
    if (!owningView_) return solvedFrame_;
    const Size size = owningView_->bounds().size;
    switch (kind_) {
    case Kind::SafeArea: return Rect(0, 0, size.width, size.height).inset(owningView_->safeAreaInsets());
    case Kind::LayoutMargins: {
        // Margins add to the safe area: a safe top of 20 and a top margin of 8 put the guide's top
        // at 28.
        const EdgeInsets safe = owningView_->safeAreaInsets();
        const EdgeInsets margins = owningView_->layoutMargins();
        return Rect(0, 0, size.width, size.height)
            .inset({safe.top + margins.top, safe.left + margins.left, safe.bottom + margins.bottom,
                    safe.right + margins.right});
    }
    // Starts at the bounds origin, not at (0, 0), so bounds scrolled to y 120 give a frame whose y
    // is 120.
    case Kind::ScrollFrame: return Rect(owningView_->bounds().origin, size);
    case Kind::Free:
    case Kind::ScrollContent: break;
    }
    return solvedFrame_;
}

LayoutXAxisAnchor LayoutGuide::leadingAnchor() { return {*this, LayoutAttribute::Leading}; }
LayoutXAxisAnchor LayoutGuide::trailingAnchor() { return {*this, LayoutAttribute::Trailing}; }
LayoutXAxisAnchor LayoutGuide::leftAnchor() { return {*this, LayoutAttribute::Left}; }
LayoutXAxisAnchor LayoutGuide::rightAnchor() { return {*this, LayoutAttribute::Right}; }
LayoutXAxisAnchor LayoutGuide::centerXAnchor() { return {*this, LayoutAttribute::CenterX}; }
LayoutYAxisAnchor LayoutGuide::topAnchor() { return {*this, LayoutAttribute::Top}; }
LayoutYAxisAnchor LayoutGuide::bottomAnchor() { return {*this, LayoutAttribute::Bottom}; }
LayoutYAxisAnchor LayoutGuide::centerYAnchor() { return {*this, LayoutAttribute::CenterY}; }
LayoutDimension LayoutGuide::widthAnchor() { return {*this, LayoutAttribute::Width}; }
LayoutDimension LayoutGuide::heightAnchor() { return {*this, LayoutAttribute::Height}; }
ConstraintMaker LayoutGuide::snp() { return ConstraintMaker(*this); }

} // namespace ui
