/*
 * Builds and fills a table row for one team member, with a coloured role badge and two buttons.
 * Construction lays out the views and wires the buttons once, and configure then sets the texts
 * and the badge's colours for the member shown. The cell does not act on a member itself: a tap
 * passes through roleTapped or removeTapped to a callback. The callbacks get no argument and
 * configure leaves them alone, so whoever reuses a cell for another member has to renew them as
 * well.
 */
#include "Views/Tournament/ManageMemberCell.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Utils/CharacterText.h"
#include "Views/Tournament/TeamManageInfo.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace TeamManage {

ManageMemberCell::ManageMemberCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      avatarContainer(std::make_shared<ui::View>()),
      avatarLabel(std::make_shared<ui::Label>()),
      nameLabel(std::make_shared<ui::Label>()),
      roleLabel(std::make_shared<ui::Label>()),
      roleButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      removeButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

ManageMemberCell::~ManageMemberCell() = default;

void ManageMemberCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());

    // The card is a local and not a member because nothing restyles it after this method; from
    // here on the content view holds it.
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surfaceVariant());
    card->layer().setCornerRadius(10);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(card);

    avatarContainer->setBackgroundColor(AppColors::surface());
    // Half of the side of 36 fixed below, which gives a disc.
    avatarContainer->layer().setCornerRadius(18);
    avatarLabel->setFont(ui::Font::boldSystemFont(14));
    avatarLabel->setTextColor(AppColors::textSecondary());
    avatarLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Medium));
    nameLabel->setTextColor(AppColors::textPrimary());
    // A long name gives way to the badge and the buttons, ending in an ellipsis.
    nameLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    // The other parts of the row have fixed widths, so the name is the one that has to yield; the
    // low priority marks it as the first to shrink.
    nameLabel->setContentCompressionResistancePriority(250, ui::LayoutAxis::Horizontal);
    roleLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    roleLabel->setTextAlignment(ui::TextAlignment::Center);
    roleLabel->layer().setCornerRadius(6);
    // Clipping makes the background that configure sets follow the rounded corners.
    roleLabel->setClipsToBounds(true);

    roleButton->setImage(ui::Image::systemName("pencil"));
    roleButton->setTintColor(AppColors::cyberCyan());
    // The handler goes through the method and does not copy the callback, so a callback set or
    // replaced after construction is the one a tap runs.
    roleButton->addAction([this](ui::Control&) { roleTapped(); }, ui::ControlEvent::TouchUpInside);
    removeButton->setImage(ui::Image::systemName("xmark.circle.fill"));
    removeButton->setTintColor(AppColors::danger());
    removeButton->addAction([this](ui::Control&) { removeTapped(); }, ui::ControlEvent::TouchUpInside);

    // The casts give the braced list a single element type. The initial's label is left out
    // because it belongs inside the disc, where it is added below.
    for (const std::shared_ptr<ui::View>& view :
         {avatarContainer, std::static_pointer_cast<ui::View>(nameLabel), std::static_pointer_cast<ui::View>(roleLabel),
          std::static_pointer_cast<ui::View>(roleButton), std::static_pointer_cast<ui::View>(removeButton)}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->addSubview(view);
    }
    avatarLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    avatarContainer->addSubview(avatarLabel);

    // The fixed parts take 58 points before the name (12 + 36 + 10) and 152 after it (8 + 50 + 8 +
    // 30 + 14 + 30 + 12), so a card 343 wide leaves a name at most 133. The badge follows the end
    // of the name, and its distance to the first button is only a minimum, so after a short name
    // the free space lies between the badge and the buttons.
    ui::LayoutConstraint::activate({
        card->topAnchor().constraintEqualTo(content.topAnchor(), 4),
        card->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -4),
        card->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        card->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        avatarContainer->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 12),
        avatarContainer->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        avatarContainer->widthAnchor().constraintEqualToConstant(36),
        avatarContainer->heightAnchor().constraintEqualToConstant(36),
        avatarLabel->centerXAnchor().constraintEqualTo(avatarContainer->centerXAnchor()),
        avatarLabel->centerYAnchor().constraintEqualTo(avatarContainer->centerYAnchor()),
        nameLabel->leadingAnchor().constraintEqualTo(avatarContainer->trailingAnchor(), 10),
        nameLabel->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        roleLabel->leadingAnchor().constraintEqualTo(nameLabel->trailingAnchor(), 8),
        roleLabel->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        roleLabel->widthAnchor().constraintEqualToConstant(50),
        roleLabel->heightAnchor().constraintEqualToConstant(22),
        roleLabel->trailingAnchor().constraintLessThanOrEqualTo(roleButton->leadingAnchor(), -8),
        // 14 pt apart, so that each 30 pt button takes a finger's 44 pt without its neighbour's.
        roleButton->trailingAnchor().constraintEqualTo(removeButton->leadingAnchor(), -14),
        roleButton->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        roleButton->widthAnchor().constraintEqualToConstant(30),
        roleButton->heightAnchor().constraintEqualToConstant(30),
        removeButton->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -12),
        removeButton->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        removeButton->widthAnchor().constraintEqualToConstant(30),
        removeButton->heightAnchor().constraintEqualToConstant(30),
    });
}

void ManageMemberCell::configure(const TeamManageMember& member) {
    nameLabel->setText(member.name);
    avatarLabel->setText(nameInitial(member.name));
    roleLabel->setText(member.roleText());
    // The colours are chosen by the raw role while the badge's words come from roleText, and a
    // role that matches neither string gets the plain look of the last branch. Each branch sets
    // both colours, because cells are reused: one that showed a captain in gold must lose the gold
    // background and the gold text when it is given an ordinary member.
    if (member.role == "captain") {
        roleLabel->setBackgroundColor(AppColors::accentGold().withAlphaComponent(0.2));
        roleLabel->setTextColor(AppColors::accentGold());
    } else if (member.role == "vice_captain") {
        // A faint tint: the row's card is lighter than the surfaces the brand blue is made for.
        roleLabel->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.1));
        roleLabel->setTextColor(AppColors::cyberCyan());
    } else {
        roleLabel->setBackgroundColor(AppColors::surface());
        roleLabel->setTextColor(AppColors::textTertiary());
    }
}

// The callback may not be set, and then a tap does nothing.
void ManageMemberCell::roleTapped() {
    if (onRoleChange) onRoleChange();
}

// The cell does not take itself out of the table; what happens to the row is left to the callback.
void ManageMemberCell::removeTapped() {
    if (onRemove) onRemove();
}

} // namespace TeamManage
