/*
 * Draws one team member as a row with an initial in a round badge, the name, and a role badge at
 * the right edge. The constructor builds the fixed look and layout once, and configure then fills
 * in whatever differs from member to member, so a reused cell needs only another configure call.
 */
#include "Views/Tournament/TeamMemberCell.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Utils/CharacterText.h"
#include "Views/Tournament/TeamDetail.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace TeamDetail {

TeamMemberCell::TeamMemberCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      avatarContainer(std::make_shared<ui::View>()),
      avatarLabel(std::make_shared<ui::Label>()),
      nameLabel(std::make_shared<ui::Label>()),
      roleLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

TeamMemberCell::~TeamMemberCell() = default;

// Runs once per cell, from the constructor; a subview added in configure instead would pile up
// with each reuse.
void TeamMemberCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());

    avatarContainer->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 40 point side set below, which makes the square a circle; change the two
    // together.
    avatarContainer->layer().setCornerRadius(20);
    avatarLabel->setFont(ui::Font::boldSystemFont(14));
    avatarLabel->setTextColor(AppColors::textSecondary());
    avatarLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Medium));
    nameLabel->setTextColor(AppColors::textPrimary());
    // A long name ends in an ellipsis before the badge.
    nameLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    roleLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    roleLabel->setTextAlignment(ui::TextAlignment::Center);
    roleLabel->setTextColor(AppColors::accentGold());
    roleLabel->setBackgroundColor(AppColors::surfaceVariant());
    roleLabel->layer().setCornerRadius(6);
    // The label's background is cut to the rounded corners only with clipping on.
    roleLabel->setClipsToBounds(true);

    // The views must be in the content view before the constraints tie them to it. The initial is
    // left out here because it belongs inside the avatar container.
    for (const auto& view : {avatarContainer, std::static_pointer_cast<ui::View>(nameLabel),
                             std::static_pointer_cast<ui::View>(roleLabel)}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(view);
    }
    avatarLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    avatarContainer->addSubview(avatarLabel);

    // The badge is fixed at 60 by 24, and the name takes what is left. In a row 320 wide the name
    // starts at 16 + 40 + 12 = 68 and the badge at 320 - 16 - 60 = 244, so the name may reach 236
    // and is 168 wide at most.
    ui::LayoutConstraint::activate({
        avatarContainer->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        avatarContainer->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        avatarContainer->widthAnchor().constraintEqualToConstant(40),
        avatarContainer->heightAnchor().constraintEqualToConstant(40),
        avatarLabel->centerXAnchor().constraintEqualTo(avatarContainer->centerXAnchor()),
        avatarLabel->centerYAnchor().constraintEqualTo(avatarContainer->centerYAnchor()),
        nameLabel->leadingAnchor().constraintEqualTo(avatarContainer->trailingAnchor(), 12),
        nameLabel->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        nameLabel->trailingAnchor().constraintLessThanOrEqualTo(roleLabel->leadingAnchor(), -8),
        roleLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        roleLabel->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        roleLabel->widthAnchor().constraintEqualToConstant(60),
        roleLabel->heightAnchor().constraintEqualToConstant(24),
    });
}

void TeamMemberCell::configure(const TeamMember& member) {
    nameLabel->setText(member.username);
    avatarLabel->setText(nameInitial(member.username));
    roleLabel->setText(member.roleText());
    // The colour follows the raw role value, not the text shown. Each branch sets it, the last one
    // for every other role too, because a reused cell would otherwise keep the colour of the
    // member it showed before.
    if (member.role == "captain") roleLabel->setTextColor(AppColors::accentGold());
    else if (member.role == "vice_captain") roleLabel->setTextColor(AppColors::cyberCyan());
    else roleLabel->setTextColor(AppColors::textTertiary());
}

} // namespace TeamDetail
