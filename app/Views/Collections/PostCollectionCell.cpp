/*
 * Lays out the card for a collected post and fills in its two lines of text. The constructor makes
 * the subviews through CellStyle, and setupUI then arranges them once. After that configure only
 * swaps the label texts, so one cell can serve many entries.
 */
#include "Views/Collections/PostCollectionCell.h"

#include <initializer_list>

#include "Views/Collections/CollectionCellStyle.h"
#include "Views/Collections/CollectionItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace Collections {

PostCollectionCell::PostCollectionCell()
    : imageView(CellStyle::makeSymbolTile("doc.text", 0)),
      titleLabel(CellStyle::makeTitleLabel(ui::TextAlignment::Natural, 2)),
      subtitleLabel(CellStyle::makeSubtitleLabel(ui::TextAlignment::Natural)) {
    setupUI();
}

PostCollectionCell::~PostCollectionCell() = default;

void PostCollectionCell::setupUI() {
    CellStyle::applyCardLook(contentView());
    ui::View& content = contentView();
    // The list type is spelled out because the image view and the labels have different pointer
    // types and need a common base.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{imageView, titleLabel, subtitleLabel})
        content.addSubview(view);
    // The picture takes 65 % of the card unless a title on two lines needs a few points of it: the
    // title never runs into the line below.
    auto pictureShare = imageView->heightAnchor().constraintEqualTo(content.heightAnchor(), 0.65);
    // Below required priority, so the layout may break this share while the other constraints
    // hold. On a 200-point card the picture is 130 high, the title starts at 138 and the subtitle
    // ends at 192.
    pictureShare->setPriority(700);
    ui::LayoutConstraint::activate({
        imageView->topAnchor().constraintEqualTo(content.topAnchor()),
        imageView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        imageView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        pictureShare,
        titleLabel->bottomAnchor().constraintLessThanOrEqualTo(subtitleLabel->topAnchor(), -2),

        titleLabel->topAnchor().constraintEqualTo(imageView->bottomAnchor(), 8),
        titleLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        titleLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),

        subtitleLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        subtitleLabel->trailingAnchor().constraintLessThanOrEqualTo(content.trailingAnchor(), -8),
        subtitleLabel->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
    });
}

void PostCollectionCell::configure(const CollectionItem& item) {
    // Both labels are set on each call, so a reused cell keeps no text of its former entry.
    titleLabel->setText(item.title);
    subtitleLabel->setText(item.subtitle);
}

} // namespace Collections
