/*
 * Shows a followed streamer as a round avatar with a dot at its corner and a name below. The
 * constructor styles the views and then calls `setupUI` to place them. The avatar is a fixed
 * symbol and the dot has a fixed colour, so the name is the only part that `configure` changes
 * from room to room.
 */
#include "Views/Live/HomeLiveFollowingCell.h"

#include <initializer_list>
#include <string>

#include "Constants/AppColors.h"
#include "Models/LiveModels.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace LiveHome {

HomeLiveFollowingCell::HomeLiveFollowingCell()
    : avatarImageView(std::make_shared<ui::ImageView>()),
      liveIndicator(std::make_shared<ui::View>()),
      usernameLabel(std::make_shared<ui::Label>()) {
    avatarImageView->setBackgroundColor(AppColors::neonPurple());
    avatarImageView->setImage(ui::Image::systemName("person.crop.circle.fill"));
    avatarImageView->setTintColor(ui::Color::white());
    // Half of the 60-point side set in `setupUI`, so the picture and its border are round; the two
    // numbers must change together. The dot pairs 6 with 12 in the same way.
    avatarImageView->layer().setCornerRadius(30);
    avatarImageView->setClipsToBounds(true);
    avatarImageView->layer().setBorderWidth(2);
    avatarImageView->layer().setBorderColor(AppColors::cyberCyan());

    liveIndicator->setBackgroundColor(AppColors::neonPurple());
    liveIndicator->layer().setCornerRadius(6);

    usernameLabel->setFont(ui::Font::systemFont(11));
    usernameLabel->setTextColor(AppColors::textSecondary());
    usernameLabel->setTextAlignment(ui::TextAlignment::Center);

    setupUI();
}

HomeLiveFollowingCell::~HomeLiveFollowingCell() = default;

void HomeLiveFollowingCell::setupUI() {
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());
    // The dot is added after the avatar so that it lies over it.
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{avatarImageView, liveIndicator, usernameLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(view);
    }
    // The dot is moved 4 up and 4 to the right of the avatar's corner. Measured from the avatar's
    // top left, it spans 52 to 64 across and -4 to 8 down. It is a sibling of the avatar because
    // the avatar clips to its bounds and would cut it. The avatar touches the top of the content
    // view, so the dot also rises 4 above that, and clipping there would trim it.
    ui::LayoutConstraint::activate({
        avatarImageView->topAnchor().constraintEqualTo(content.topAnchor()),
        avatarImageView->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
        avatarImageView->widthAnchor().constraintEqualToConstant(60),
        avatarImageView->heightAnchor().constraintEqualToConstant(60),

        liveIndicator->widthAnchor().constraintEqualToConstant(12),
        liveIndicator->heightAnchor().constraintEqualToConstant(12),
        liveIndicator->topAnchor().constraintEqualTo(avatarImageView->topAnchor(), -4),
        liveIndicator->trailingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 4),

        usernameLabel->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 6),
        usernameLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        usernameLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
    });
}

// A null room clears the name, so a reused cell doesn't keep the previous one; the avatar and the
// dot stay as they are. The room is read only during the call and the pointer isn't kept.
void HomeLiveFollowingCell::configure(const LiveRoomItem* room) {
    usernameLabel->setText(room ? room->username : std::string());
}

} // namespace LiveHome
