/*
 * Draws a fixed tile, a plus sign centred in a rounded, outlined square. The constructor builds
 * the whole look once through setupUI and nothing changes it afterwards, so a reused tile needs no
 * configuring or resetting.
 */
#include "Views/Post/PostAddImageCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace PostEditor {

PostAddImageCell::PostAddImageCell() : iconView(std::make_shared<ui::ImageView>()) { setupUI(); }

PostAddImageCell::~PostAddImageCell() = default;

void PostAddImageCell::setupUI() {
    ui::View& content = contentView();
    content.setBackgroundColor(AppColors::darkSurface());
    content.layer().setCornerRadius(8);
    content.layer().setBorderWidth(1);
    content.layer().setBorderColor(AppColors::cyberCyan().withAlphaComponent(0.5));

    iconView->setImage(ui::Image::systemName("plus"));
    iconView->setTintColor(AppColors::cyberCyan());
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Left on, the autoresizing mask would add constraints of its own, which would clash with the
    // centring and the 30 by 30 size below.
    iconView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(iconView);
    ui::LayoutConstraint::activate({
        iconView->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
        iconView->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        iconView->widthAnchor().constraintEqualToConstant(30),
        iconView->heightAnchor().constraintEqualToConstant(30),
    });
}

} // namespace PostEditor
