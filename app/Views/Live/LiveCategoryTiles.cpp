/*
 * Supplies the tiles and the two-column grid for the screens that show live categories. A caller
 * makes the grid with makeGrid, places it with placeGrid, and returns tileSize from its size
 * callback. The flow layout's margins and gaps and the tile width come from the same constants,
 * which is what keeps two tiles to a row. The tile itself stacks its views once on construction,
 * with or without a symbol, and configure then changes texts and colours.
 */
#include "Views/Live/LiveCategoryTiles.h"

#include <vector>

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace LiveCategoryTiles {
namespace {

// The grid's margins and the gap between its two columns (and between its rows).
constexpr double gridInset = 16;
constexpr double gridGap = 12;
// What a row of two cells leaves out of the grid's width: both margins, the gap and 4 points to
// spare, so that rounding never pushes the second cell to a row of its own.
constexpr double rowAllowance = 2 * gridInset + gridGap + 4;
// The texts' distance from a tile's top and bottom: a plain tile, and one with the symbol.
constexpr double plainTilePadding = 16;
// With the heights from the header, both kinds of tile leave 44 points for the two texts. Plain:
// 80 less 2 × 16 padding and one gap of 4. With the symbol: 116 less 2 × 12 padding, 40 for the
// symbol and two gaps of 4. Change a padding and its height together.
constexpr double iconTilePadding = 12;
constexpr double iconHeight = 40;

} // namespace

// Both public default constructors end up here, and withIcon is fixed for the tile's life. The two
// kinds therefore need separate reuse identifiers, so that one is not dequeued as the other.
CategoryTile::CategoryTile(bool withIcon)
    : nameLabel(std::make_shared<ui::Label>()),
      countLabel(std::make_shared<ui::Label>()) {
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::systemGray5());
    content.layer().setCornerRadius(12);
    nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    countLabel->setFont(ui::Font::systemFont(12));
    countLabel->setTextColor(ui::Color::secondaryLabel());
    countLabel->setTextAlignment(ui::TextAlignment::Center);
    std::vector<std::shared_ptr<ui::View>> rows{nameLabel, countLabel};
    if (withIcon) {
        iconView = std::make_shared<ui::ImageView>();
        iconView->setImage(ui::Image::systemName("tv"));
        iconView->setTintColor(ui::Color::systemBlue());
        iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
        // Put in front because a vertical stack lays its views out from the top in list order.
        rows.insert(rows.begin(), iconView);
    }
    auto stack = std::make_shared<ui::StackView>(rows);
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(4);
    stack->setAlignment(ui::StackView::Alignment::Center);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(stack);
    const double padding = withIcon ? iconTilePadding : plainTilePadding;
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraintEqualTo(content.topAnchor(), padding),
        stack->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -padding),
        stack->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        stack->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
    });
    // iconView stays null in a plain tile, hence the test.
    if (iconView) ui::LayoutConstraint::activate({iconView->heightAnchor().constraintEqualToConstant(iconHeight)});
}

void CategoryTile::configure(const std::string& name, const std::string& countLine, bool isSelected) {
    nameLabel->setText(name);
    countLabel->setText(countLine);
    // Both colours are set for either state, so a reused tile that was chosen before loses its
    // blue.
    contentView().setBackgroundColor(isSelected ? ui::Color::systemBlue().withAlphaComponent(0.1)
                                                : ui::Color::systemGray5());
    nameLabel->setTextColor(isSelected ? ui::Color::systemBlue() : ui::Color::label());
}

std::shared_ptr<ui::CollectionView> makeGrid() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(gridGap);
    layout->setMinimumLineSpacing(gridGap);
    layout->setSectionInset({gridInset, gridInset, gridInset, gridInset});
    // The empty frame is a placeholder; the constraints from placeGrid give the grid its size.
    return std::make_shared<ui::CollectionView>(ui::Rect{}, layout);
}

void placeGrid(ui::View& root, const std::shared_ptr<ui::CollectionView>& grid) {
    root.setBackgroundColor(ui::Color::systemBackground());
    grid->setBackgroundColor(ui::Color::systemBackground());
    grid->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Added before the constraints are activated, as they tie the grid to root. The top follows
    // the safe area, whereas the bottom goes to root's own edge, so tiles scroll on down to the
    // end of the screen.
    root.addSubview(grid);
    ui::LayoutConstraint::activate({
        grid->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        grid->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        grid->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        grid->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

// Takes the 48 points of rowAllowance off the width and halves the rest. A grid 390 wide gives
// (390 - 48) / 2 = 171; two tiles and the gap take 354 of the 358 points between the margins. The
// grid must have been laid out, as a width of 48 or less gives no positive result.
ui::Size tileSize(const ui::CollectionView& grid, double height) {
    return {(grid.bounds().size.width - rowAllowance) / 2, height};
}

} // namespace LiveCategoryTiles
