/*
 * Builds the views of a quick-entry tile once, when the cell is constructed, and leaves
 * `configure` to change only what differs from entry to entry. The symbol lives inside the rounded
 * tile, while the title is the tile's sibling and hangs from its bottom edge. Configuring the same
 * cell again adds no views and no constraints.
 */
#include "Views/Home/QuickEntryCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace HomeScreen {

QuickEntryCell::QuickEntryCell() : QuickEntryCell(ui::Rect{}) {}

QuickEntryCell::QuickEntryCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame),
      iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      containerView(std::make_shared<ui::View>()) {
    setupUI();
}

QuickEntryCell::~QuickEntryCell() = default;

void QuickEntryCell::setupUI() {
    ui::View& content = contentView();
    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerView);

    // Aspect fit keeps a symbol that is wider than tall from being stretched to the 28 × 28 box it
    // is centred in.
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconView->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView->addSubview(iconView);

    titleLabel->setFont(ui::Font::systemFont(11, ui::FontWeight::Medium));
    titleLabel->setTextColor(AppColors::textSecondary());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(titleLabel);

    // Nothing here is tied to the bottom of the content view, so these constraints don't give the
    // cell a height: whoever sizes it must leave room. The title starts at 56 + 6 = 62 from the
    // top.
    ui::LayoutConstraint::activate({
        containerView->topAnchor().constraintEqualTo(content.topAnchor()),
        containerView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        containerView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        containerView->heightAnchor().constraintEqualToConstant(56),
        iconView->centerXAnchor().constraintEqualTo(containerView->centerXAnchor()),
        iconView->centerYAnchor().constraintEqualTo(containerView->centerYAnchor()),
        iconView->widthAnchor().constraintEqualToConstant(28),
        iconView->heightAnchor().constraintEqualToConstant(28),
        titleLabel->topAnchor().constraintEqualTo(containerView->bottomAnchor(), 6),
        titleLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        titleLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
    });
}

void QuickEntryCell::configure(const std::string& title, const std::string& icon, const ui::Color& color) {
    titleLabel->setText(title);
    // The tint is kept apart from the image, so the two must be set together when a cell passes to
    // another entry.
    iconView->setImage(ui::Image::systemName(icon, 22, ui::FontWeight::Medium));
    iconView->setTintColor(color);
}

} // namespace HomeScreen
