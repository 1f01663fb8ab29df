// The Auto Layout members of View.
#include <algorithm>

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// Slot in the two-entry priority arrays of the layout state: horizontal is 0, anything else 1.
int axisIndex(LayoutAxis axis) { return axis == LayoutAxis::Horizontal ? 0 : 1; }

} // namespace

// The state is made on first access, even from a const getter such as needsLayout(), so a first
// read returns the defaults. The const_cast gives the state a writable pointer back to its view.
ViewLayoutState& View::layoutState() const {
    if (!layoutState_) {
        layoutState_.reset(new ViewLayoutState());
        layoutState_->view = const_cast<View*>(this);
    }
    return *layoutState_;
}

bool View::translatesAutoresizingMaskIntoConstraints() const { return layoutState().translatesAutoresizingMask; }

void View::setTranslatesAutoresizingMaskIntoConstraints(bool value) {
    ViewLayoutState& state = layoutState();
    // Setting the same value again stops here and notes no change.
    if (state.translatesAutoresizingMask == value) return;
    state.translatesAutoresizingMask = value;
    LayoutEngine::noteChange();
}

AutoresizingMask View::autoresizingMask() const { return layoutState().autoresizingMask; }

void View::setAutoresizingMask(AutoresizingMask mask) {
    layoutState().autoresizingMask = mask;
    LayoutEngine::noteChange();
}

// ---- anchors and guides -------------------------------------------------------------------------

LayoutXAxisAnchor View::leadingAnchor() { return {*this, LayoutAttribute::Leading}; }
LayoutXAxisAnchor View::trailingAnchor() { return {*this, LayoutAttribute::Trailing}; }
LayoutXAxisAnchor View::leftAnchor() { return {*this, LayoutAttribute::Left}; }
LayoutXAxisAnchor View::rightAnchor() { return {*this, LayoutAttribute::Right}; }
LayoutXAxisAnchor View::centerXAnchor() { return {*this, LayoutAttribute::CenterX}; }
LayoutYAxisAnchor View::topAnchor() { return {*this, LayoutAttribute::Top}; }
LayoutYAxisAnchor View::bottomAnchor() { return {*this, LayoutAttribute::Bottom}; }
LayoutYAxisAnchor View::centerYAnchor() { return {*this, LayoutAttribute::CenterY}; }
LayoutYAxisAnchor View::firstBaselineAnchor() { return {*this, LayoutAttribute::FirstBaseline}; }
LayoutYAxisAnchor View::lastBaselineAnchor() { return {*this, LayoutAttribute::LastBaseline}; }
LayoutDimension View::widthAnchor() { return {*this, LayoutAttribute::Width}; }
LayoutDimension View::heightAnchor() { return {*this, LayoutAttribute::Height}; }

LayoutGuide& View::safeAreaLayoutGuide() {
    ViewLayoutState& state = layoutState();
    // Made once and then kept, so repeated calls return the same guide. It is stored apart from
    // the guides list, so layoutGuides() does not include it.
    if (!state.safeAreaGuide) {
        state.safeAreaGuide = std::make_shared<LayoutGuide>(LayoutGuide::Kind::SafeArea);
        state.safeAreaGuide->setOwningView(this);
    }
    return *state.safeAreaGuide;
}

LayoutGuide& View::layoutMarginsGuide() {
    ViewLayoutState& state = layoutState();
    if (!state.marginsGuide) {
        state.marginsGuide = std::make_shared<LayoutGuide>(LayoutGuide::Kind::LayoutMargins);
        state.marginsGuide->setOwningView(this);
    }
    return *state.marginsGuide;
}

void View::addLayoutGuide(std::shared_ptr<LayoutGuide> guide) {
    // Null is ignored, and so is a guide this view already owns, which keeps a guide from being
    // listed twice.
    if (!guide || guide->owningView() == this) return;
    // A guide has one owner at a time. Leaving the previous one also drops the constraints on the
    // guide that the previous view and its ancestors hold.
    if (View* previous = guide->owningView()) previous->removeLayoutGuide(guide.get());
    guide->setOwningView(this);
    layoutState().guides.push_back(std::move(guide));
    LayoutEngine::noteChange();
}

void View::removeLayoutGuide(const LayoutGuide* guide) {
    auto& guides = layoutState().guides;
    auto it = std::find_if(guides.begin(), guides.end(), [&](const auto& g) { return g.get() == guide; });
    if (it == guides.end()) return;
    // The list may hold the last reference to the guide, so this copy keeps it alive until its
    // owner is cleared below.
    const std::shared_ptr<LayoutGuide> removed = *it;
    guides.erase(it);
    // Constraints on the guide go with it, as they do with a removed view.
    for (View* ancestor = this; ancestor; ancestor = ancestor->superview()) {
        auto& list = ancestor->layoutState().constraints;
        // Walks a copy, because removeConstraint erases from the list being searched.
        for (const auto& constraint : std::vector(list)) {
            if (constraint->firstItem().guide() == guide || constraint->secondItem().guide() == guide) {
                ancestor->removeConstraint(constraint);
            }
        }
    }
    removed->setOwningView(nullptr);
    LayoutEngine::noteChange();
}

const std::vector<std::shared_ptr<LayoutGuide>>& View::layoutGuides() const { return layoutState().guides; }

EdgeInsets View::layoutMargins() const { return layoutState().layoutMargins; }

void View::setLayoutMargins(EdgeInsets margins) {
    ViewLayoutState& state = layoutState();
    if (state.layoutMargins == margins) return;
    state.layoutMargins = margins;
    state.markNeedsLayout();
    LayoutEngine::noteChange();
}

// Converts the window's safe rectangle into this view's coordinates and measures how far each edge
// of the view lies outside it. With a top inset of 44, an unflipped view starting at the window's
// top gets 44, while one starting at 60 gets 44 - 60 = -16, clamped to 0. Without a window the
// insets are zero.
EdgeInsets View::safeAreaInsets() const {
    const Window* window = this->window();
    if (!window) return {};
    const EdgeInsets screen = window->screenSafeAreaInsets();
    if (static_cast<const View*>(window) == this) return screen;
    // In this view's own coordinates: under a flip the screen's top strip lies at its bottom.
    const Rect mine = bounds();
    const Rect safe = convertRectFrom(window->bounds().inset(screen), nullptr);
    // An inset is neither negative nor larger than the view: a 20-point-high view inside a
    // 44-point strip gets 20. The inner max keeps the upper limit from falling below 0, which
    // std::clamp does not allow.
    auto clampTo = [](double value, double limit) { return std::clamp(value, 0.0, std::max(0.0, limit)); };
    return {clampTo(safe.minY() - mine.minY(), mine.height()), clampTo(safe.minX() - mine.minX(), mine.width()),
            clampTo(mine.maxY() - safe.maxY(), mine.height()), clampTo(mine.maxX() - safe.maxX(), mine.width())};
}

// ---- intrinsic size -----------------------------------------------------------------------------

Size View::intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }

// The offered width is ignored here, so the answer is whatever intrinsicContentSize() gives.
Size View::intrinsicContentSizeForWidth(double) const { return intrinsicContentSize(); }

std::optional<double> View::firstBaselineOffsetFromTop() const { return std::nullopt; }
std::optional<double> View::lastBaselineOffsetFromBottom() const { return std::nullopt; }

// Marks the direct superview, if there is one, as well as the view itself; ancestors further up
// are not marked. The engine is told which view changed, unlike the general noteChange() used by
// the other setters.
void View::invalidateIntrinsicContentSize() {
    if (superview()) superview()->layoutState().markNeedsLayout();
    layoutState().markNeedsLayout();
    LayoutEngine::noteIntrinsicSizeChange(*this);
}

float View::contentHuggingPriority(LayoutAxis axis) const { return layoutState().hugging[axisIndex(axis)]; }

void View::setContentHuggingPriority(float priority, LayoutAxis axis) {
    // Priorities are kept within 1 to 1000, so 0 is stored as 1 and 1200 as 1000.
    layoutState().hugging[axisIndex(axis)] = std::clamp(priority, 1.0f, 1000.0f);
    LayoutEngine::noteChange();
}

float View::contentCompressionResistancePriority(LayoutAxis axis) const {
    return layoutState().compressionResistance[axisIndex(axis)];
}

void View::setContentCompressionResistancePriority(float priority, LayoutAxis axis) {
    layoutState().compressionResistance[axisIndex(axis)] = std::clamp(priority, 1.0f, 1000.0f);
    LayoutEngine::noteChange();
}

// ---- constraints --------------------------------------------------------------------------------

const std::vector<std::shared_ptr<LayoutConstraint>>& View::constraints() const { return layoutState().constraints; }

void View::addConstraint(std::shared_ptr<LayoutConstraint> c) {
    // Adding a constraint to the view that already owns it does nothing, so the list holds no
    // duplicates.
    if (!c || c->owner_ == this) return;
    // A constraint is installed on one view at a time, so it leaves its old owner first. The
    // by-value parameter keeps it alive in between.
    if (c->owner_) c->owner_->removeConstraint(c);
    // Has to come before the push_back, which moves from c and leaves it empty.
    c->owner_ = this;
    layoutState().constraints.push_back(std::move(c));
    LayoutEngine::noteChange();
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    if (!c || c->owner_ != this) return;
    // The argument may refer to an element of the very list being changed. The copy gives the
    // erase a stable value to compare with and keeps the constraint alive until owner_ is cleared.
    const std::shared_ptr<LayoutConstraint> keep = c;
    auto& list = layoutState().constraints;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    keep->owner_ = nullptr;
    LayoutEngine::noteChange();
}

ConstraintMaker View::snp() { return ConstraintMaker(*this); }

// Brings the layout state in line after the view's superview changed. The view is marked, a
// leftover root engine is dropped, and ties to the old ancestors are cut.
void View::layoutDidChangeHierarchy(View* oldSuperview) {
    ViewLayoutState& state = layoutState();
    state.markNeedsLayout();
    // The engine belongs to a tree's root, which a view with a superview no longer is. A running
    // engine is left alone, since resetting it would destroy it in the middle of its pass.
    if (superview() && state.engine && !state.engine->isRunning()) state.engine.reset();
    if (oldSuperview) {
        // Constraints that tie this subtree to the views it left go, as they would on the phone.
        auto inSubtree = [this](const LayoutItem& item) {
            // A guide counts through the view that owns it, and an item without an owning view is
            // never in the subtree.
            const View* owner = item.owningView();
            return owner && owner->isDescendant(this);
        };
        // Constraints are held by a common ancestor of their items, so those reaching outside the
        // subtree are found from the old superview upwards. Those held by views inside the subtree
        // stay and move along with it.
        for (View* ancestor = oldSuperview; ancestor; ancestor = ancestor->superview()) {
            auto& list = ancestor->layoutState().constraints;
            for (const auto& constraint : std::vector(list)) {
                if (inSubtree(constraint->firstItem()) || inSubtree(constraint->secondItem())) {
                    ancestor->removeConstraint(constraint);
                }
            }
        }
        // The cast relies on arrangedBy naming only stack views.
        if (state.arrangedBy == oldSuperview) static_cast<StackView*>(oldSuperview)->removeArrangedSubview(*this);
    }
    LayoutEngine::noteChange();
}

// ---- the layout pass ----------------------------------------------------------------------------

void View::setNeedsLayout() { layoutState().markNeedsLayout(); }

bool View::needsLayout() const { return layoutState().needsLayout; }

// Lays out the whole tree from its root, whichever view is asked. The engine is kept in the root's
// state, so later calls anywhere in the tree reuse it.
void View::layoutIfNeeded() {
    View* root = this;
    while (root->superview()) root = root->superview();
    ViewLayoutState& state = root->layoutState();
    if (!state.engine) state.engine = std::make_unique<LayoutEngine>();
    state.engine->layout(*root);
}

void View::layoutSubviews() {}

// The offered size is ignored: a plain view answers with its current size.
Size View::sizeThatFits(Size) const { return bounds().size; }

// Both fitting priorities are 50, below the default hugging of 250 and compression resistance of
// 750.
Size View::systemLayoutSizeFitting(Size target) const { return systemLayoutSizeFitting(target, 50, 50); }

Size View::systemLayoutSizeFitting(Size target, float horizontalFittingPriority, float verticalFittingPriority) const {
    // A temporary engine does the measuring, so the one kept by the root is not used. The
    // const_cast is there because fittingSize takes a mutable view.
    LayoutEngine engine;
    return engine.fittingSize(const_cast<View&>(*this), target, horizontalFittingPriority, verticalFittingPriority);
}

// Only sets the flag; updateConstraints() runs when updateConstraintsIfNeeded() next finds it set.
void View::setNeedsUpdateConstraints() {
    layoutState().needsUpdateConstraints = true;
    LayoutEngine::noteChange();
}

void View::updateConstraints() {}

void View::updateConstraintsIfNeeded() {
    ViewLayoutState& state = layoutState();
    if (!state.needsUpdateConstraints) return;
    // Cleared before the call, so that a request made from inside updateConstraints() is kept for
    // the next time rather than wiped.
    state.needsUpdateConstraints = false;
    updateConstraints();
}

} // namespace ui
