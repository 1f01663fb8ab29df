/*
 * Builds a card for one live room and fills it with that room's texts. The constructor creates the
 * eight views and gives them what stays the same for every room: colours, fonts, the two symbols
 * and the badge text. It then calls setupUI, which nests the views and ties them together with
 * constraints. After that, configure is the one step that depends on a room, and it can run again
 * for another room without touching the layout.
 */
#include "Views/Live/HomeLiveRoomCell.h"

#include <initializer_list>
#include <string>

#include "Constants/AppColors.h"
#include "Models/LiveModels.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace LiveHome {

HomeLiveRoomCell::HomeLiveRoomCell()
    : containerView(std::make_shared<ui::View>()),
      coverImageView(std::make_shared<ui::ImageView>()),
      statusBadge(std::make_shared<ui::View>()),
      statusLabel(std::make_shared<ui::Label>()),
      viewerLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()),
      avatarImageView(std::make_shared<ui::ImageView>()),
      usernameLabel(std::make_shared<ui::Label>()) {
    // The container carries the card's background and rounding, while the cell's own content view
    // is made clear in setupUI, so what lies behind the cell shows at the four corners.
    containerView->setBackgroundColor(AppColors::darkSurface());
    containerView->layer().setCornerRadius(12);
    // Without clipping, the square corners of the cover, which fills the container's top edge from
    // side to side, would stick out over the 12 point rounding.
    containerView->setClipsToBounds(true);

    coverImageView->setBackgroundColor(AppColors::deepSpaceBlue());
    coverImageView->setImage(ui::Image::systemName("video.fill"));
    coverImageView->setTintColor(AppColors::cyberCyan());
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);

    statusBadge->setBackgroundColor(AppColors::neonPurpleLight());
    statusBadge->layer().setCornerRadius(4);

    // Set once here and left alone by configure, so the badge reads the same for each room.
    statusLabel->setText("直播中");
    statusLabel->setFont(ui::Font::systemFont(10, ui::FontWeight::Bold));
    statusLabel->setTextColor(ui::Color::white());

    viewerLabel->setFont(ui::Font::systemFont(11));
    viewerLabel->setTextColor(ui::Color::white());
    viewerLabel->setBackgroundColor(ui::Color::black().withAlphaComponent(0.5));
    viewerLabel->layer().setCornerRadius(4);
    viewerLabel->setClipsToBounds(true);
    viewerLabel->setTextAlignment(ui::TextAlignment::Center);

    titleLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(2);

    avatarImageView->setBackgroundColor(AppColors::neonPurple());
    avatarImageView->setImage(ui::Image::systemName("person.crop.circle.fill"));
    avatarImageView->setTintColor(ui::Color::white());
    // Half of the 20 point side set in setupUI, which makes the square a circle; change the two
    // together.
    avatarImageView->layer().setCornerRadius(10);
    avatarImageView->setClipsToBounds(true);

    usernameLabel->setFont(ui::Font::systemFont(12));
    usernameLabel->setTextColor(AppColors::textSecondary());

    // Comes last because setupUI works on the views created in the initializer list.
    setupUI();
}

HomeLiveRoomCell::~HomeLiveRoomCell() = default;

void HomeLiveRoomCell::setupUI() {
    contentView().setBackgroundColor(ui::Color::clear());
    contentView().addSubview(containerView);
    containerView->addSubview(coverImageView);
    coverImageView->addSubview(statusBadge);
    statusBadge->addSubview(statusLabel);
    coverImageView->addSubview(viewerLabel);
    containerView->addSubview(titleLabel);
    containerView->addSubview(avatarImageView);
    containerView->addSubview(usernameLabel);
    // The list names its element type because the views are of three different classes, from which
    // a bare braced list could deduce none. The flag has to be off for each view placed by
    // constraints; otherwise its frame is turned into constraints too, and they conflict with
    // those below.
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{containerView, coverImageView, statusBadge, statusLabel,
                                                          viewerLabel, titleLabel, avatarImageView, usernameLabel})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);

    ui::View& content = contentView();
    // Activated after the views are nested, since a constraint between two views needs a common
    // ancestor. Down the card the fixed parts are 180 for the cover, 10 above the title, 8 below
    // it and 20 for the avatar: 218 points plus the title's height. Nothing ties the avatar to the
    // container's bottom, so these do not set the cell's height, and what exceeds it is clipped.
    // The badge has no width of its own: it is the width of its text plus 6 points on either side.
    ui::LayoutConstraint::activate({
        containerView->topAnchor().constraintEqualTo(content.topAnchor()),
        containerView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        containerView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        containerView->bottomAnchor().constraintEqualTo(content.bottomAnchor()),

        coverImageView->topAnchor().constraintEqualTo(containerView->topAnchor()),
        coverImageView->leadingAnchor().constraintEqualTo(containerView->leadingAnchor()),
        coverImageView->trailingAnchor().constraintEqualTo(containerView->trailingAnchor()),
        coverImageView->heightAnchor().constraintEqualToConstant(180),

        statusBadge->topAnchor().constraintEqualTo(coverImageView->topAnchor(), 8),
        statusBadge->leadingAnchor().constraintEqualTo(coverImageView->leadingAnchor(), 8),
        statusBadge->heightAnchor().constraintEqualToConstant(20),

        statusLabel->leadingAnchor().constraintEqualTo(statusBadge->leadingAnchor(), 6),
        statusLabel->trailingAnchor().constraintEqualTo(statusBadge->trailingAnchor(), -6),
        statusLabel->centerYAnchor().constraintEqualTo(statusBadge->centerYAnchor()),

        viewerLabel->bottomAnchor().constraintEqualTo(coverImageView->bottomAnchor(), -8),
        viewerLabel->trailingAnchor().constraintEqualTo(coverImageView->trailingAnchor(), -8),
        viewerLabel->heightAnchor().constraintEqualToConstant(20),

        titleLabel->topAnchor().constraintEqualTo(coverImageView->bottomAnchor(), 10),
        titleLabel->leadingAnchor().constraintEqualTo(containerView->leadingAnchor(), 10),
        titleLabel->trailingAnchor().constraintEqualTo(containerView->trailingAnchor(), -10),

        avatarImageView->leadingAnchor().constraintEqualTo(containerView->leadingAnchor(), 10),
        avatarImageView->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        avatarImageView->widthAnchor().constraintEqualToConstant(20),
        avatarImageView->heightAnchor().constraintEqualToConstant(20),

        usernameLabel->leadingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 6),
        usernameLabel->centerYAnchor().constraintEqualTo(avatarImageView->centerYAnchor()),
        usernameLabel->trailingAnchor().constraintEqualTo(containerView->trailingAnchor(), -10),
    });
}

// Writes all three texts on each call, with or without a room, so that a reused cell keeps nothing
// of the room it showed before. The pointer is read during the call and not stored.
void HomeLiveRoomCell::configure(const LiveRoomItem* room) {
    titleLabel->setText(room ? room->title : std::string());
    usernameLabel->setText(room ? room->username : std::string());
    // The spaces at both ends stand in for side padding, as the label's width is left to its text:
    // a count of 1234 gives " 👁 1234 ".
    viewerLabel->setText(" 👁 " + std::to_string(room ? room->viewerCount : 0) + " ");
}

} // namespace LiveHome
