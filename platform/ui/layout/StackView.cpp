/*
 * Arranges views in a row or column purely by making constraints; no frames are set here. Changes
 * to the arranged list, spacing or options only call setNeedsUpdateConstraints, and
 * updateConstraints later rebuilds the whole set. A rebuild drops the old constraints and spacer
 * guides, ties each arranged view across the axis, collapses hidden ones, then chains the visible
 * ones from end to end according to the distribution. New constraints collect in managed_ and are
 * activated together at the end, so every path out of rebuild has to activate them.
 */
#include "platform/ui/layout/StackView.h"

#include <algorithm>
#include <string>

#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/ViewLayoutState.h"

namespace ui {

namespace {

// The stack hugs its biggest view across the axis when nothing else sizes it, but gives way to
// anything that does.
constexpr float crossHuggingPriority = 49;
// Not required, so proportional shares can yield to firm sizes set on the views.
constexpr float proportionalPriority = 999;
// Equal distances between centres may clash with the required minimum gaps; this lets the gaps
// win.
constexpr float equalCenteringPriority = 999;
// Baseline-aligned views sit as high as the stack allows when it is taller than they need.
constexpr float baselineTopPriority = 48;
// A stack with nothing to show takes no room, along its axis or across it, unless something sizes
// it firmly.
constexpr float emptyCanvasPriority = 999;

// Names attributes by their role along and across the axis, so that rebuild needs no separate code
// for rows and columns.
struct AxisAttributes {
    LayoutAttribute leading, trailing, size, center;
    LayoutAttribute crossLeading, crossTrailing, crossSize, crossCenter;
};

AxisAttributes attributesFor(LayoutAxis axis) {
    if (axis == LayoutAxis::Horizontal) {
        return {LayoutAttribute::Leading, LayoutAttribute::Trailing, LayoutAttribute::Width, LayoutAttribute::CenterX,
                LayoutAttribute::Top,     LayoutAttribute::Bottom,   LayoutAttribute::Height, LayoutAttribute::CenterY};
    }
    return {LayoutAttribute::Top,     LayoutAttribute::Bottom,   LayoutAttribute::Height, LayoutAttribute::CenterY,
            LayoutAttribute::Leading, LayoutAttribute::Trailing, LayoutAttribute::Width,  LayoutAttribute::CenterX};
}

} // namespace

StackView::StackView() = default;

// Goes through the normal insertion, so null entries are dropped and a repeated view keeps its
// last place: A, B, A ends as B, A.
StackView::StackView(const std::vector<std::shared_ptr<View>>& arrangedSubviews) {
    for (const auto& view : arrangedSubviews) addArrangedSubview(view);
}

// The views are shared and may outlive the stack, so their back pointers to it are cleared.
StackView::~StackView() {
    for (const auto& view : arranged_) view->layoutState().arrangedBy = nullptr;
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
    insertArrangedSubview(std::move(view), arranged_.size());
}

// Also moves a view that is already arranged. Null and the stack itself are ignored, and an index
// past the end means the end.
void StackView::insertArrangedSubview(std::shared_ptr<View> view, std::size_t index) {
    if (!view || view.get() == this) return;
    auto existing = std::find(arranged_.begin(), arranged_.end(), view);
    if (existing != arranged_.end()) {
        // The index counts positions before the view is taken out. Moving A to 2 in A, B, C lowers
        // it to 1, which gives B, A, C and keeps A in front of C.
        if (static_cast<std::size_t>(existing - arranged_.begin()) < index) --index;
        arranged_.erase(existing);
    }
    index = std::min(index, arranged_.size());
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(index), view);
    // The stack's constraints place the view, so ones derived from its autoresizing mask would
    // compete with them.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // A view that is already a child is not added again, so moving it within the arranged list
    // leaves the subview order alone.
    if (view->superview() != this) addSubview(view);
    ViewLayoutState& state = view->layoutState();
    state.arrangedBy = this;
    state.arrangedAsHidden = view->isHidden();
    setNeedsUpdateConstraints();
}

// Ends the arrangement only: the view stays a subview, and its mask translation stays off.
void StackView::removeArrangedSubview(View& view) {
    auto it = std::find_if(arranged_.begin(), arranged_.end(), [&](const auto& v) { return v.get() == &view; });
    if (it == arranged_.end()) return;
    // The list may hold the last reference, and the view is still used after the erase.
    const std::shared_ptr<View> keep = *it;
    arranged_.erase(it);
    view.layoutState().arrangedBy = nullptr;
    // Entries are keyed by address, so a stale one could otherwise apply to a later view allocated
    // at the same place.
    std::erase_if(customSpacing_, [&](const auto& entry) { return entry.first == &view; });
    setNeedsUpdateConstraints();
}

void StackView::setAxis(LayoutAxis axis) {
    if (axis_ == axis) return;
    axis_ = axis;
    setNeedsUpdateConstraints();
}

void StackView::setSpacing(double spacing) {
    if (spacing_ == spacing) return;
    spacing_ = spacing;
    setNeedsUpdateConstraints();
}

void StackView::setDistribution(Distribution distribution) {
    if (distribution_ == distribution) return;
    distribution_ = distribution;
    setNeedsUpdateConstraints();
}

void StackView::setAlignment(Alignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    setNeedsUpdateConstraints();
}

void StackView::setLayoutMarginsRelativeArrangement(bool value) {
    if (marginsRelative_ == value) return;
    marginsRelative_ = value;
    setNeedsUpdateConstraints();
}

// Overrides the general spacing after this view, and keeps doing so when setSpacing changes the
// general value.
void StackView::setCustomSpacing(double spacing, const View& after) {
    auto it = std::find_if(customSpacing_.begin(), customSpacing_.end(),
                           [&](const auto& entry) { return entry.first == &after; });
    if (it != customSpacing_.end()) it->second = spacing;
    else customSpacing_.emplace_back(&after, spacing);
    setNeedsUpdateConstraints();
}

double StackView::customSpacingAfter(const View& view) const {
    auto it = std::find_if(customSpacing_.begin(), customSpacing_.end(),
                           [&](const auto& entry) { return entry.first == &view; });
    return it != customSpacing_.end() ? it->second : spacing_;
}

void StackView::updateConstraints() {
    View::updateConstraints();
    rebuild();
}

void StackView::rebuild() {
    // Constraints go before the spacer guides they refer to.
    LayoutConstraint::deactivate(managed_);
    managed_.clear();
    for (const auto& spacer : spacers_) removeLayoutGuide(spacer.get());
    spacers_.clear();

    const AxisAttributes a = attributesFor(axis_);
    // With margins on, views are held to the margins guide, and the zero-size and hugging
    // constraints below apply to that inner box too.
    const LayoutItem box = marginsRelative_ ? LayoutItem(layoutMarginsGuide()) : LayoutItem(*this);
    // Only builds and stores a constraint. An empty second item selects the form that compares an
    // attribute with a constant, used for sizes such as width == 0.
    auto add = [&](LayoutItem first, LayoutAttribute firstAttribute, LayoutRelation relation, LayoutItem second,
                   LayoutAttribute secondAttribute, double constant, const char* name, double multiplier = 1,
                   float priority = LayoutConstraint::requiredPriority) {
        auto constraint = second ? LayoutConstraint::make(first, firstAttribute, relation, second, secondAttribute,
                                                          multiplier, constant)
                                 : LayoutConstraint::make(first, firstAttribute, relation, constant);
        constraint->setPriority(priority);
        constraint->setIdentifier(std::string("StackView-") + name);
        managed_.push_back(std::move(constraint));
    };

    std::vector<View*> visible;
    for (const auto& view : arranged_) {
        // Records the hidden state these constraints are built for.
        view->layoutState().arrangedAsHidden = view->isHidden();
        if (!view->isHidden()) visible.push_back(view.get());
    }

    // Across the axis.
    const bool baselines = alignment_ == Alignment::FirstBaseline || alignment_ == Alignment::LastBaseline;
    // Baselines are vertical positions and cannot align views across a column, so a vertical stack
    // fills instead.
    const Alignment across = baselines && axis_ == LayoutAxis::Vertical ? Alignment::Fill : alignment_;
    const LayoutAttribute baseline =
        alignment_ == Alignment::FirstBaseline ? LayoutAttribute::FirstBaseline : LayoutAttribute::LastBaseline;
    // Hidden views are included, so that they too have a defined place across the axis.
    for (const auto& shared : arranged_) {
        View& view = *shared;
        switch (across) {
        case Alignment::FirstBaseline:
        case Alignment::LastBaseline:
            // The views stay inside the box and are weakly pulled to its top, while each visible
            // one shares its baseline with the first visible view. The pull is weak because views
            // with different baseline offsets cannot all touch the top.
            add(view, a.crossLeading, LayoutRelation::GreaterThanOrEqual, box, a.crossLeading, 0, "spanning");
            add(view, a.crossTrailing, LayoutRelation::LessThanOrEqual, box, a.crossTrailing, 0, "spanning");
            add(view, a.crossLeading, LayoutRelation::Equal, box, a.crossLeading, 0, "baseline-top", 1,
                baselineTopPriority);
            if (!view.isHidden() && !visible.empty() && visible.front() != &view)
                add(view, baseline, LayoutRelation::Equal, *visible.front(), baseline, 0, "alignment");
            break;
        case Alignment::Fill:
            add(view, a.crossLeading, LayoutRelation::Equal, box, a.crossLeading, 0, "alignment");
            add(view, a.crossTrailing, LayoutRelation::Equal, box, a.crossTrailing, 0, "alignment");
            break;
        case Alignment::Leading:
            add(view, a.crossLeading, LayoutRelation::Equal, box, a.crossLeading, 0, "alignment");
            add(view, a.crossTrailing, LayoutRelation::LessThanOrEqual, box, a.crossTrailing, 0, "spanning");
            break;
        case Alignment::Trailing:
            add(view, a.crossTrailing, LayoutRelation::Equal, box, a.crossTrailing, 0, "alignment");
            add(view, a.crossLeading, LayoutRelation::GreaterThanOrEqual, box, a.crossLeading, 0, "spanning");
            break;
        case Alignment::Center:
            add(view, a.crossCenter, LayoutRelation::Equal, box, a.crossCenter, 0, "alignment");
            // One bound is enough: with equal centres, a view starting 10 inside the box also ends
            // 10 inside it.
            add(view, a.crossLeading, LayoutRelation::GreaterThanOrEqual, box, a.crossLeading, 0, "spanning");
            break;
        }
    }
    // Weakly asks for size zero, so the box shrinks until the views' bounds stop it: heights of 30
    // and 50 leave it 50 tall. Fill ties both edges and needs no such pull.
    if (across != Alignment::Fill && !visible.empty()) {
        add(box, a.crossSize, LayoutRelation::Equal, {}, LayoutAttribute::NotAnAttribute, 0, "spanning-fit", 1,
            crossHuggingPriority);
    }

    // Hidden views collapse where they stand.
    View* previousVisible = nullptr;
    for (const auto& shared : arranged_) {
        View& view = *shared;
        if (!view.isHidden()) {
            previousVisible = &view;
            continue;
        }
        // A hidden view gets zero length at the trailing edge of the last visible view before it,
        // or at the start of the box. It adds no gap, yet constraints that refer to it still have
        // a position to use.
        add(view, a.size, LayoutRelation::Equal, {}, LayoutAttribute::NotAnAttribute, 0, "hiding");
        if (previousVisible) add(view, a.leading, LayoutRelation::Equal, *previousVisible, a.trailing, 0, "hiding");
        else add(view, a.leading, LayoutRelation::Equal, box, a.leading, 0, "hiding");
    }

    // Returning here keeps front() and back() below from being called on an empty list. The hidden
    // views' constraints are still activated.
    if (visible.empty()) {
        add(box, a.size, LayoutRelation::Equal, {}, LayoutAttribute::NotAnAttribute, 0, "empty-canvas", 1,
            emptyCanvasPriority);
        add(box, a.crossSize, LayoutRelation::Equal, {}, LayoutAttribute::NotAnAttribute, 0, "empty-canvas", 1,
            emptyCanvasPriority);
        LayoutConstraint::activate(managed_);
        return;
    }

    // Along the axis: the ends, then what lies between.
    add(*visible.front(), a.leading, LayoutRelation::Equal, box, a.leading, 0, "canvas-connection");
    // With a single visible view, front and back are the same, so it spans the whole box whatever
    // the distribution.
    add(*visible.back(), a.trailing, LayoutRelation::Equal, box, a.trailing, 0, "canvas-connection");

    double totalSpacing = 0;
    std::shared_ptr<LayoutGuide> firstSpacer;
    for (std::size_t i = 1; i < visible.size(); ++i) {
        View& previous = *visible[i - 1];
        View& next = *visible[i];
        // The gap comes from the previous visible view; custom spacing set on a hidden view
        // between the two is not used.
        const double gap = customSpacingAfter(previous);
        totalSpacing += gap;
        switch (distribution_) {
        case Distribution::Fill:
        case Distribution::FillEqually:
        case Distribution::FillProportionally:
            add(next, a.leading, LayoutRelation::Equal, previous, a.trailing, gap, "spacing");
            break;
        case Distribution::EqualSpacing:
        case Distribution::EqualCentering: {
            // A guide stands in for the gap so that its length can be compared with the other
            // gaps. It runs from edge to edge, or from centre to centre for EqualCentering.
            auto spacer = std::make_shared<LayoutGuide>();
            spacer->setIdentifier("StackView-distributing");
            addLayoutGuide(spacer);
            spacers_.push_back(spacer);
            const bool centers = distribution_ == Distribution::EqualCentering;
            add(*spacer, a.leading, LayoutRelation::Equal, previous, centers ? a.center : a.trailing, 0,
                "distributing-edge");
            add(*spacer, a.trailing, LayoutRelation::Equal, next, centers ? a.center : a.leading, 0,
                "distributing-edge");
            // A centre-to-centre spacer covers half of each view, so its length is not the gap.
            // The minimum is therefore set between the views' edges instead.
            if (centers) {
                add(next, a.leading, LayoutRelation::GreaterThanOrEqual, previous, a.trailing, gap, "spacing");
            } else {
                add(*spacer, a.size, LayoutRelation::GreaterThanOrEqual, {}, LayoutAttribute::NotAnAttribute, gap,
                    "spacing");
            }
            // Later spacers match the first one. For EqualSpacing, minimum gaps of 8 and 20 thus
            // make both at least 20.
            if (firstSpacer) {
                add(*spacer, a.size, LayoutRelation::Equal, *firstSpacer, a.size, 0, "fill-equally", 1,
                    centers ? equalCenteringPriority : LayoutConstraint::requiredPriority);
            } else {
                firstSpacer = spacer;
            }
            break;
        }
        }
    }

    if (distribution_ == Distribution::FillEqually) {
        for (std::size_t i = 1; i < visible.size(); ++i) {
            add(*visible[i], a.size, LayoutRelation::Equal, *visible.front(), a.size, 0, "fill-equally");
        }
    } else if (distribution_ == Distribution::FillProportionally) {
        // Shares follow the intrinsic lengths read now, so they change only at the next rebuild.
        std::vector<double> lengths;
        double total = 0;
        for (View* view : visible) {
            const Size intrinsic = view->intrinsicContentSize();
            const double length = axis_ == LayoutAxis::Horizontal ? intrinsic.width : intrinsic.height;
            lengths.push_back(length);
            if (length > 0) total += length;
        }
        // If no view has a positive length there is nothing to divide by, and no proportional
        // sizes are made.
        if (total > 0) {
            for (std::size_t i = 0; i < visible.size(); ++i) {
                // A view without a positive length gets no proportional size; the shares of the
                // others already add up to one.
                if (lengths[i] <= 0) continue;
                const double share = lengths[i] / total;
                // Each view also gives up its share of the spacing so that the total fits. Lengths
                // 100 and 300 with a gap of 10 in a box of 210 give 0.25 * 210 - 2.5 = 50 and 0.75
                // * 210 - 7.5 = 150, and 50 + 10 + 150 = 210.
                add(*visible[i], a.size, LayoutRelation::Equal, box, a.size, -totalSpacing * share,
                    "fill-proportionally", share, proportionalPriority);
            }
        }
    }
    LayoutConstraint::activate(managed_);
}

} // namespace ui
