/*
 * Lays out the card for a collected user as a centred column of avatar, name and bio. The
 * constructor makes the three subviews through CellStyle and setupUI pins them once. From then on
 * configure only replaces the two texts.
 */
#include "Views/Collections/UserCollectionCell.h"

#include <initializer_list>

#include "Views/Collections/CollectionCellStyle.h"
#include "Views/Collections/CollectionItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace Collections {

// The 35 is half of the 70-point side fixed in setupUI. Change both together, or the avatar is no
// longer round.
UserCollectionCell::UserCollectionCell()
    : avatarImageView(CellStyle::makeSymbolTile("person.circle.fill", 35)),
      nameLabel(CellStyle::makeTitleLabel(ui::TextAlignment::Center, 1)),
      bioLabel(CellStyle::makeSubtitleLabel(ui::TextAlignment::Center)) {
    setupUI();
}

UserCollectionCell::~UserCollectionCell() = default;

void UserCollectionCell::setupUI() {
    CellStyle::applyCardLook(contentView());
    ui::View& content = contentView();
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{avatarImageView, nameLabel, bioLabel})
        content.addSubview(view);
    // The column hangs from the top: the avatar spans 16 to 86, the name starts at 94 and the bio
    // follows 4 points under it. Nothing here ties the bio to the bottom edge, so these
    // constraints do not give the card its height.
    ui::LayoutConstraint::activate({
        avatarImageView->topAnchor().constraintEqualTo(content.topAnchor(), 16),
        avatarImageView->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
        avatarImageView->widthAnchor().constraintEqualToConstant(70),
        avatarImageView->heightAnchor().constraintEqualToConstant(70),

        nameLabel->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 8),
        nameLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        nameLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),

        bioLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 4),
        bioLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        bioLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
    });
}

void UserCollectionCell::configure(const CollectionItem& item) {
    nameLabel->setText(item.title);
    bioLabel->setText(item.subtitle);
}

} // namespace Collections
