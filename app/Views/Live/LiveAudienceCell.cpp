/*
 * Shows one fixed person symbol in a circle at the cell's centre; it is all set on construction,
 * and there is nothing to configure per viewer.
 */
#include "Views/Live/LiveAudienceCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace LiveRoom {

LiveAudienceCell::LiveAudienceCell() : avatarImageView(std::make_shared<ui::ImageView>()) { setupUI(); }

LiveAudienceCell::~LiveAudienceCell() = default;

void LiveAudienceCell::setupUI() {
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::cyberCyan());
    avatarImageView->setBackgroundColor(AppColors::cardBackground());
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Half of the 40 point side below, which gives a full circle.
    avatarImageView->layer().setCornerRadius(20);
    avatarImageView->setClipsToBounds(true);
    // Must precede the constraints, as equalToSuperview refers to the parent view.
    contentView().addSubview(avatarImageView);
    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(core::Size{40, 40});
    });
}

} // namespace LiveRoom
