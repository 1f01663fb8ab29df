#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionViewCell.h"

struct WallpaperCategoryItem;
class TechCardView;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace WallpaperLibrary {

// One chip of the library's category strip: the category's symbol and name on a card, in cyan on a
// highlighted card while it is the chosen one.
class WallpaperCategoryCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "WallpaperCategoryCell";
    static constexpr double height = 36;
    static constexpr double minimumWidth = 60;
    // The symbol before the name and the gap after it.
    static constexpr double iconRoom = 20 + 6;

    // The chip of a name `textWidth` points wide: the name with 16 on each side, at least 60, and
    // the symbol's room before it, so that the name is never cut.
    static double width(double textWidth);
    // The chip for `name` in the chip's font.
    static double width(const std::string& name);

    WallpaperCategoryCell();
    ~WallpaperCategoryCell() override;

    void configure(const WallpaperCategoryItem& category, bool isSelected);

private:
    void setupUI();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
};

} // namespace WallpaperLibrary
