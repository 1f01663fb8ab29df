/*
 * Stacks a symbol tile, a name and a category, all centred, in one grid card. The constructor
 * builds the three views with the shared style helpers and fixes their layout once. After that
 * configure replaces both texts and nothing else, so a reused cell carries over no text from its
 * previous entry.
 */
#include "Views/Collections/GameCollectionCell.h"

#include <initializer_list>

#include "Views/Collections/CollectionCellStyle.h"
#include "Views/Collections/CollectionItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace Collections {

GameCollectionCell::GameCollectionCell()
    : iconImageView(CellStyle::makeSymbolTile("gamecontroller.fill", 12)),
      nameLabel(CellStyle::makeTitleLabel(ui::TextAlignment::Center, 1)),
      categoryLabel(CellStyle::makeSubtitleLabel(ui::TextAlignment::Center)) {
    setupUI();
}

GameCollectionCell::~GameCollectionCell() = default;

void GameCollectionCell::setupUI() {
    CellStyle::applyCardLook(contentView());
    ui::View& content = contentView();
    // The list type is spelled out because the pointers differ in type and a bare braced list
    // could not deduce a common one. The views must be in the content view before the constraints
    // that tie them to it are activated.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{iconImageView, nameLabel, categoryLabel})
        content.addSubview(view);
    // The name starts 16 + 60 + 12 = 88 points from the top. Nothing is tied to the bottom edge,
    // so spare height stays below the category.
    ui::LayoutConstraint::activate({
        iconImageView->topAnchor().constraintEqualTo(content.topAnchor(), 16),
        iconImageView->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
        iconImageView->widthAnchor().constraintEqualToConstant(60),
        iconImageView->heightAnchor().constraintEqualToConstant(60),

        nameLabel->topAnchor().constraintEqualTo(iconImageView->bottomAnchor(), 12),
        nameLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        nameLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),

        categoryLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 4),
        categoryLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        categoryLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
    });
}

void GameCollectionCell::configure(const CollectionItem& item) {
    nameLabel->setText(item.title);
    categoryLabel->setText(item.subtitle);
}

} // namespace Collections
