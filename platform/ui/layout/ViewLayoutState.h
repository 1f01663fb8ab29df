#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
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

    // What a layout pass keeps of the view's frame, laid out for an incremental pass: what it
    // reads of a view whose variables moved, or of a subview when passing over it, is in the first
    // cache line; what it reads to tell whether the frame moved in the second. The context of the
    // view's variables points into it (see of()).
    struct alignas(64) Placement {
        // variableIndex[i] is i: the context of the view's i-th variable points at its entry.
        std::uint8_t variableIndex[4] = {0, 1, 2, 3};
        // Which of the values an incremental pass found moved (bit i for values[i]).
        unsigned movedValues = 0;
        // The mark of the views an incremental pass has looked at, and that of the pass whose
        // reading the values and frames below are.
        std::uint64_t checkStamp = 0;
        std::uint64_t targetStamp = 0;
        // The engine's copy of the variables (left, top, width, height in the root's coordinates)
        // as that pass read them, kept for a tree's root too. An incremental pass writes only the
        // variables that moved, and reads frames from these.
        double values[4] = {};
        // The placements of the subviews that pass placed are the first one's and each one's next.
        Placement* nextSibling = nullptr;

        // The frame that pass solved for the view, before rounding.
        Rect solved;
        // The superview's placement and the first subview's, as that pass found them.
        Placement* parent = nullptr;
        Placement* firstChild = nullptr;
        // The mark of the views an incremental pass placed anew.
        std::uint64_t placedStamp = 0;
        View* view = nullptr;

        // The frame that pass placed the view at (rounded).
        Rect target;
        // The mark of the views on the way to one that a pass has to visit.
        std::uint64_t pathStamp = 0;

        // The placement a variable's context points into, and which of the four the variable is.
        static Placement& of(void* context, int& index) {
            auto* entry = static_cast<std::uint8_t*>(context);
            index = *entry;
            return *reinterpret_cast<Placement*>(entry - index);
        }
    };
    static_assert(std::is_standard_layout_v<Placement>, "of() finds a placement from its first member");
    Placement placement;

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
