/*
 * Builds the card look and the tile and label views that cells assemble into their content. Each
 * factory returns a new view with no parent and autoresizing translation off, so the caller has to
 * add it to its content and constrain it there. Label text is left for the caller to set, while
 * the tile gets its symbol once, here.
 */
#include "Views/Collections/CollectionCellStyle.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"

namespace Collections::CellStyle {

void applyCardLook(ui::View& contentView) {
    contentView.setBackgroundColor(AppColors::surface());
    contentView.layer().setCornerRadius(12);
    // With clipping off, the radius shapes the card's background only, and a subview reaching past
    // the edge is still drawn in full.
    contentView.setClipsToBounds(false);
}

std::shared_ptr<ui::ImageView> makeSymbolTile(const std::string& symbol, double cornerRadius) {
    auto tile = std::make_shared<ui::ImageView>();
    tile->setBackgroundColor(AppColors::surfaceVariant());
    tile->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill can make the image larger than the tile, so clipping cuts it to the rounded
    // corners.
    tile->setClipsToBounds(true);
    tile->layer().setCornerRadius(cornerRadius);
    tile->setImage(ui::Image::systemName(symbol));
    tile->setTintColor(AppColors::primary());
    tile->setTranslatesAutoresizingMaskIntoConstraints(false);
    return tile;
}

std::shared_ptr<ui::Label> makeTitleLabel(ui::TextAlignment alignment, int lines) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    label->setTextColor(AppColors::textPrimary());
    label->setTextAlignment(alignment);
    label->setNumberOfLines(lines);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

std::shared_ptr<ui::Label> makeSubtitleLabel(ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(AppColors::textSecondary());
    label->setTextAlignment(alignment);
    label->setNumberOfLines(1);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace Collections::CellStyle
