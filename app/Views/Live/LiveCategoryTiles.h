#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionView.h"

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

// The grid of category tiles that the live categories screen and the category picker share: two
// columns of rounded tiles, each with a category's name over a line on its streams.
namespace LiveCategoryTiles {

// Tile heights: a plain tile, and one with the television symbol over its texts (tall enough for
// the symbol, the name and the count one below the other; 100 pt cut the name).
constexpr double plainTileHeight = 80;
constexpr double iconTileHeight = 116;

// A tile: the category's name over a line on its streams; the chosen one tinted blue.
class CategoryTile : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "LiveCategoryTile";

    CategoryTile() : CategoryTile(false) {}

    // `countLine` may be empty (a tile for all categories).
    void configure(const std::string& name, const std::string& countLine, bool isSelected);

protected:
    explicit CategoryTile(bool withIcon);

private:
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> countLabel;
};

// A tile with a television symbol over the name.
class IconCategoryTile : public CategoryTile {
public:
    static constexpr const char* reuseIdentifier = "LiveIconCategoryTile";

    IconCategoryTile() : CategoryTile(true) {}
};

// An empty grid laid out for tiles.
std::shared_ptr<ui::CollectionView> makeGrid();
// Places `grid` over the whole of `root` below its safe area's top.
void placeGrid(ui::View& root, const std::shared_ptr<ui::CollectionView>& grid);
// A tile of `height` in one of the grid's two columns.
ui::Size tileSize(const ui::CollectionView& grid, double height);

} // namespace LiveCategoryTiles
