#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {

// Lays its arranged subviews out in a row or a column through constraints it keeps itself.
// Hidden arranged views take no room and the spacing next to them goes; hiding or showing one
// re-lays the stack out in the next pass.
class StackView : public View {
public:
    enum class Distribution { Fill, FillEqually, FillProportionally, EqualSpacing, EqualCentering };
    // Across the axis. Top and Bottom are Leading and Trailing of a horizontal stack. The baseline
    // alignments line up the views' first or last text baselines (a view without text stands on
    // its bottom edge) and apply to horizontal stacks only; a vertical stack fills instead.
    enum class Alignment { Fill, Leading, Top = Leading, Center, Trailing, Bottom = Trailing, FirstBaseline, LastBaseline };

    StackView();
    explicit StackView(const std::vector<std::shared_ptr<View>>& arrangedSubviews);
    ~StackView() override;

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    // Adds the view as a subview too (when it is not one yet) and lets the stack place it.
    void addArrangedSubview(std::shared_ptr<View> view);
    void insertArrangedSubview(std::shared_ptr<View> view, std::size_t index);
    // The stack stops placing the view; it stays a subview until removed from its superview.
    void removeArrangedSubview(View& view);

    LayoutAxis axis() const { return axis_; }
    void setAxis(LayoutAxis axis);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    Distribution distribution() const { return distribution_; }
    void setDistribution(Distribution distribution);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);
    bool isLayoutMarginsRelativeArrangement() const { return marginsRelative_; }
    void setLayoutMarginsRelativeArrangement(bool value);
    // The gap after `view`, in place of spacing().
    void setCustomSpacing(double spacing, const View& after);
    double customSpacingAfter(const View& view) const;

    void updateConstraints() override;

private:
    void rebuild();

    std::vector<std::shared_ptr<View>> arranged_;
    std::vector<std::pair<const View*, double>> customSpacing_;
    std::vector<std::shared_ptr<LayoutConstraint>> managed_;
    std::vector<std::shared_ptr<LayoutGuide>> spacers_;
    LayoutAxis axis_ = LayoutAxis::Horizontal;
    double spacing_ = 0;
    Distribution distribution_ = Distribution::Fill;
    Alignment alignment_ = Alignment::Fill;
    bool marginsRelative_ = false;
};

} // namespace ui
