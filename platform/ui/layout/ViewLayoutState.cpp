/*
 * Keeps a view's layout marks, back pointers and solver variables. Marking and clearing change the
 * needsLayout flag together with one shared set of marked states, and destruction takes the state
 * out of that set. Variables are created on first request.
 */
#include "platform/ui/layout/ViewLayoutState.h"

#include "platform/ui/layout/Constraint.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace ui {

namespace {
std::unordered_set<ViewLayoutState*>& markedStates() {
    static std::unordered_set<ViewLayoutState*> states;
    return states;
}
} // namespace

ViewLayoutState::ViewLayoutState() = default;

void ViewLayoutState::markNeedsLayout() {
    // A new state starts with the flag set but outside the set, so marking it does nothing until
    // clearNeedsLayout() has run once.
    if (needsLayout) return;
    needsLayout = true;
    markedStates().insert(this);
}

void ViewLayoutState::clearNeedsLayout() {
    if (!needsLayout) return;
    needsLayout = false;
    markedStates().erase(this);
}

const std::unordered_set<ViewLayoutState*>& ViewLayoutState::marked() { return markedStates(); }

ViewLayoutState::~ViewLayoutState() {
    if (needsLayout) markedStates().erase(this);
    // Whoever still holds these sees them inactive and without an owner.
    for (const auto& constraint : constraints) constraint->owner_ = nullptr;
    for (const auto& guide : guides) guide->setOwningView(nullptr);
    if (safeAreaGuide) safeAreaGuide->setOwningView(nullptr);
    if (marginsGuide) marginsGuide->setOwningView(nullptr);
}

void ViewLayoutState::makeVariables() {
    variables_.emplace("view");
    cassowary::Variable* variables[4] = {&variables_->left, &variables_->top, &variables_->width, &variables_->height};
    // Each context points at the entry holding i, from which Placement::of() steps back i bytes to
    // the placement. The state must therefore stay at one address.
    for (int i = 0; i < 4; ++i) variables[i]->setContext(&placement.variableIndex[i]);
}

cassowary::Variable& ViewLayoutState::intrinsicVariable(LayoutAxis axis) {
    auto& slot = intrinsic_[axis == LayoutAxis::Horizontal ? 0 : 1];
    if (!slot) slot.emplace(axis == LayoutAxis::Horizontal ? "intrinsicWidth" : "intrinsicHeight");
    return *slot;
}

void ViewLayoutStateDeleter::operator()(ViewLayoutState* state) const { delete state; }

} // namespace ui
