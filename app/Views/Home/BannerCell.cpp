#include "Views/Home/BannerCell.h"

#include "Constants/AppColors.h"
#include "Models/BannerModels.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace HomeScreen {

BannerCell::BannerCell() : BannerCell(ui::Rect{}) {}

BannerCell::BannerCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame),
      imageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      gradientLayer(ui::GradientLayer::make()) {
    setupUI();
}

BannerCell::~BannerCell() = default;

void BannerCell::setupUI() {
    ui::View& content = contentView();
    content.setBackgroundColor(AppColors::surface());
    content.layer().setCornerRadius(12);
    content.setClipsToBounds(true);

    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(imageView);
    ui::LayoutConstraint::activate({
        imageView->topAnchor().constraintEqualTo(content.topAnchor()),
        imageView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        imageView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        imageView->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
    });

    // Clear from 30 % of the height down to the darkest at the bottom, under the title.
    gradientLayer->setColors({ui::Color::clear(), AppColors::background().withAlphaComponent(0.8)});
    gradientLayer->setStartPoint({0.5, 0.3});
    gradientLayer->setEndPoint({0.5, 1.0});
    content.layer().addSublayer(gradientLayer);

    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(2);
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(titleLabel);
    ui::LayoutConstraint::activate({
        titleLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        titleLabel->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -16),
    });
}

void BannerCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    gradientLayer->setFrame(bounds());
}

// The banner's picture area shows a symbol: drawn at its own size in the middle of the area, above
// the title, as filling the whole banner would crop it past recognition.
void BannerCell::showSymbol(const char* name) {
    imageView->setImage(ui::Image::systemName(name, symbolSize));
    imageView->setContentMode(ui::ContentMode::Center);
}

void BannerCell::configure(const BannerAdItem& banner) {
    titleLabel->setText(banner.title);
    showSymbol("photo.fill");
    imageView->setTintColor(AppColors::textTertiary());
    imageView->setBackgroundColor(AppColors::surfaceVariant());
}

void BannerCell::configurePlaceholder() {
    titleLabel->setText(placeholderTitle);
    showSymbol("gamecontroller.fill");
    // White: the half-clear brand blue stood out at only 1.6:1 from the banner's blue shade.
    imageView->setTintColor(AppColors::textPrimary());
    imageView->setBackgroundColor(AppColors::surfaceVariant());
}

} // namespace HomeScreen
