#pragma once

#include <memory>
#include <vector>

#include "platform/ui/layout/StackView.h"

namespace ui {
class CollectionView;
class CollectionViewCell;
class View;
class ViewController;
} // namespace ui

// What the fixed tool catalogues share (the launcher, the writing-tool catalogue and the AI tools
// home): a two-column grid of grey cards in the system's own colours, each card a vertical stack of
// a symbol, a name and a description.
namespace AIToolCatalogue {

// A vertical grid, 12 points between cards and 16 around them, on the system background.
std::shared_ptr<ui::CollectionView> makeGrid();
// The grid below the safe area's top, out to the screen's sides and bottom.
void placeGrid(ui::View& root, const std::shared_ptr<ui::CollectionView>& grid);
// A card's width: two to a row, whatever the grid's width.
double cardWidth(const ui::CollectionView& grid);
// A card of `views` stacked `spacing` apart, 12 points inside a grey rounded card.
void layOutCard(ui::CollectionViewCell& cell, const std::vector<std::shared_ptr<ui::View>>& views, double spacing,
                ui::StackView::Alignment alignment);

} // namespace AIToolCatalogue
