#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/ui/layout/LayoutItem.h"
#include "platform/ui/views/View.h"

namespace ui {

class Constraint;
class LayoutEngine;

// What layout keeps for each view, made on first use.
struct ViewLayoutState {
    ViewLayoutState();
    ~ViewLayoutState();

    // The view's variables, which carry this state as their context.
    LayoutRectVariables& variables() {
        if (!variables_) makeVariables();
        return *variables_;
    }
    cassowary::Variable& intrinsicVariable(LayoutAxis axis);

    bool translatesAutoresizingMask = true;
    AutoresizingMask autoresizingMask = AutoresizingMask::None;
    EdgeInsets layoutMargins{8, 8, 8, 8};
    float hugging[2] = {250, 250};
    float compressionResistance[2] = {750, 750};

    // Installed on this view (it is the closest common ancestor of their items).
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    std::vector<std::shared_ptr<LayoutGuide>> guides;
    std::shared_ptr<LayoutGuide> safeAreaGuide;
    std::shared_ptr<LayoutGuide> marginsGuide;
    // Made on this view by the constraint-building helper, for update and remake.
    std::vector<std::shared_ptr<Constraint>> helperConstraints;

    // Set and cleared through markNeedsLayout and clearNeedsLayout, which keep the list below.
    bool needsLayout = true;
    void markNeedsLayout();
    void clearNeedsLayout();
    // The views marked as needing layout since their last layoutSubviews (views made since are
    // left out: adding them to a tree makes the next pass walk the whole tree anyway).
    static const std::unordered_set<ViewLayoutState*>& marked();
    // The view this state belongs to.
    View* view = nullptr;

    bool needsUpdateConstraints = false;
    // The bounds size the previous layout pass left, to see resizes between passes.
    std::optional<Size> laidOutSize;

    // Set while the view is arranged by a stack view, with the hidden flag its constraints assumed.
    View* arrangedBy = nullptr;
    bool arrangedAsHidden = false;

    // Marks of the current layout pass: in the tree being laid out, and placed by the engine.
    std::uint64_t treeStamp = 0;
    std::uint64_t memberStamp = 0;
    // The frame the last layout pass solved for this view, valid while targetStamp is that pass's
    // reading; and the mark of a view on the way to one that a pass has to visit.
    Rect target;
    Rect solved; // the same before rounding
    std::uint64_t targetStamp = 0;
    // Marks of the views (and of the subviews of views) an incremental pass has looked at.
    std::uint64_t checkStamp = 0;
    std::uint64_t childrenCheckStamp = 0;
    std::uint64_t placedStamp = 0;
    std::uint64_t pathStamp = 0;

    // Told just before (false) and after (true) the layout pass runs this view's layoutSubviews:
    // a view controller follows its root view's layout with it.
    std::function<void(bool didLayout)> layoutObserver;

    // The engine of the view tree this view is the root of, once laid out.
    std::unique_ptr<LayoutEngine> engine;

private:
    void makeVariables();
    std::optional<LayoutRectVariables> variables_;
    std::optional<cassowary::Variable> intrinsic_[2];
};

inline ViewLayoutState& layoutStateOf(const View& view) { return view.layoutState(); }

} // namespace ui
