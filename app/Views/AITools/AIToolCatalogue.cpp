/*
 * Holds the geometry and look common to the tool catalogues. A screen makes its grid with
 * makeGrid, adds it to its view with placeGrid, and answers the grid's size question with
 * cardWidth. The cards themselves call layOutCard once while they are constructed. The spacing and
 * inset constants tie makeGrid to cardWidth, since the width is worked out from the gaps the
 * layout was given.
 */
#include "Views/AITools/AIToolCatalogue.h"

#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace AIToolCatalogue {

namespace {
// Between the cards, and around the grid.
constexpr double gridSpacing = 12;
// Used by both makeGrid and cardWidth: a section inset changed in one alone would upset the
// two-column fit.
constexpr double gridInset = 16;
// What a card's width leaves beyond the insets and the spacing.
constexpr double cardSlack = 4;
} // namespace

std::shared_ptr<ui::CollectionView> makeGrid() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(gridSpacing);
    layout->setMinimumLineSpacing(gridSpacing);
    layout->setSectionInset({gridInset, gridInset, gridInset, gridInset});
    auto grid = std::make_shared<ui::CollectionView>(ui::Rect{}, layout);
    grid->setBackgroundColor(ui::Color::systemBackground());
    return grid;
}

void placeGrid(ui::View& root, const std::shared_ptr<ui::CollectionView>& grid) {
    grid->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(grid);
    ui::LayoutConstraint::activate({
        grid->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        grid->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        grid->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        grid->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

// A little more than the two insets and the spacing need is left, so two always fit.
double cardWidth(const ui::CollectionView& grid) {
    // A grid 390 wide gives (390 - 32 - 12 - 4) / 2 = 171. Two such cards and their gap take 354
    // of the 358 points between the insets. The width is read from the grid's current bounds, so
    // the grid must have been laid out, and be wider than 48 points, for a positive result.
    return (grid.bounds().size.width - 2 * gridInset - gridSpacing - cardSlack) / 2;
}

void layOutCard(ui::CollectionViewCell& cell, const std::vector<std::shared_ptr<ui::View>>& views, double spacing,
                ui::StackView::Alignment alignment) {
    ui::View& content = cell.contentView();
    content.setBackgroundColor(ui::Color::systemGray5());
    content.layer().setCornerRadius(12);
    auto stack = std::make_shared<ui::StackView>(views);
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(spacing);
    stack->setAlignment(alignment);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(stack);
    // The trailing and bottom offsets are negative because they run inward from the card's far
    // edges. With all four edges pinned, a card 120 high leaves its stack 96.
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraintEqualTo(content.topAnchor(), 12),
        stack->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 12),
        stack->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -12),
        stack->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -12),
    });
}

} // namespace AIToolCatalogue
