/*
 * Draws one chip of the category strip and works out how wide it must be. The width functions are
 * static, so the strip can ask for a size before any chip exists; the constructor lays the parts
 * out once, and configure fills them in for a category and its selected state. Measuring and
 * drawing share titleFont, which keeps the computed width in step with the label.
 */
#include "Views/Wallpaper/WallpaperCategoryCell.h"

#include <algorithm>
#include <string>

#include "Constants/AppColors.h"
#include "Models/WallpaperModels.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/text/TextLayout.h"

namespace WallpaperLibrary {

namespace {

// The name is measured in the font it is drawn in.
ui::Font titleFont() { return ui::Font::systemFont(14, ui::FontWeight::Medium); }

} // namespace

// A text 20 wide gives max(52, 60) + 26 = 86, and one 70 wide gives 102 + 26 = 128. The layout in
// setupUI takes 8 + 20 + 6 + 8 = 42 of that, which leaves the longer name 86, so its 70 fit with
// 16 to spare. Changing the numbers on one side means checking the other.
double WallpaperCategoryCell::width(double textWidth) { return std::max(textWidth + 32, minimumWidth) + iconRoom; }

double WallpaperCategoryCell::width(const std::string& name) {
    return width(ui::TextLayout(name, titleFont()).size().width);
}

WallpaperCategoryCell::WallpaperCategoryCell()
    : cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

WallpaperCategoryCell::~WallpaperCategoryCell() = default;

void WallpaperCategoryCell::setupUI() {
    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);

    iconImageView->setTintColor(AppColors::textSecondary());
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    cardView->addSubview(iconImageView);

    titleLabel->setFont(titleFont());
    titleLabel->setTextColor(AppColors::textSecondary());
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    cardView->addSubview(titleLabel);

    ui::View& card = *cardView;
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor()),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        iconImageView->centerYAnchor().constraintEqualTo(card.centerYAnchor()),
        iconImageView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 8),
        iconImageView->widthAnchor().constraintEqualToConstant(20),
        iconImageView->heightAnchor().constraintEqualToConstant(20),
        titleLabel->centerYAnchor().constraintEqualTo(card.centerYAnchor()),
        titleLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 6),
        titleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -8),
    });
}

// Runs again on reused chips, so the image, the card style and both colours are set in either
// state; setting them only for a chosen chip would leave the highlight on one reused for another
// category.
void WallpaperCategoryCell::configure(const WallpaperCategoryItem& category, bool isSelected) {
    // A category without a symbol keeps the icon's place empty.
    iconImageView->setImage(category.icon ? ui::Image::systemName(*category.icon) : nullptr);
    titleLabel->setText(category.name);
    cardView->setStyle(isSelected ? TechCardView::Style::highlighted : TechCardView::Style::normal);
    const ui::Color& colour = isSelected ? AppColors::cyberCyan() : AppColors::textSecondary();
    iconImageView->setTintColor(colour);
    titleLabel->setTextColor(colour);
}

} // namespace WallpaperLibrary
