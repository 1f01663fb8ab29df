/*
 * Draws a post as a rounded card with four labels stacked from top to bottom. The constructor
 * builds and constrains the card once, and configure refills the labels for each post the cell is
 * reused for. The labels are chained to both ends of the card and the card to the cell, so the
 * text decides the row's height.
 */
#include "Views/OtherUser/OtherUserPostCell.h"

#include "Constants/AppColors.h"
#include "Models/PostModels.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace OtherUserProfile {

OtherUserPostCell::OtherUserPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<ui::View>()),
      nameLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      countsLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

OtherUserPostCell::~OtherUserPostCell() = default;

void OtherUserPostCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cardView->setBackgroundColor(AppColors::surface());
    cardView->layer().setCornerRadius(12);
    nameLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    nameLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Bold));
    titleLabel->setTextColor(AppColors::textPrimary());
    contentLabel->setFont(ui::Font::systemFont(14));
    contentLabel->setTextColor(AppColors::textSecondary());
    // Longer text is cut after three lines, which also limits how tall a card can grow.
    contentLabel->setNumberOfLines(3);
    countsLabel->setFont(ui::Font::systemFont(12));
    countsLabel->setTextColor(AppColors::textTertiary());

    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);
    // Automatic constraints from the autoresizing mask would conflict with the anchors below, so
    // they are turned off for each view placed by hand.
    for (const auto& label : {nameLabel, titleLabel, contentLabel, countsLabel}) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(label);
    }
    ui::View& card = *cardView;
    // Activated only once the card and its labels are in one view tree, which constraints between
    // them require. The height adds up as 6 + 12 + name + 8 + title + 6 + content + 8 + counts +
    // 12 + 6, and neighbouring cards stand 12 points apart.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 6),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -6),
        nameLabel->topAnchor().constraintEqualTo(card.topAnchor(), 12),
        nameLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        nameLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        titleLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 8),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        titleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 6),
        contentLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        contentLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        countsLabel->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 8),
        countsLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        countsLabel->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -12),
    });
}

void OtherUserPostCell::configure(const Post& post) {
    std::string name = "用户";
    // The nickname wins, then the username, then the general word "用户", which also serves a post
    // without a user. A user with no nickname and the username "amy" is shown as "amy".
    if (post.user) name = post.user->nickname ? *post.user->nickname : post.user->username.value_or("用户");
    nameLabel->setText(name);
    titleLabel->setText(post.title.value_or(""));
    contentLabel->setText(post.content.value_or(""));
    // Counts are written out in full: 256 likes and 32 comments give "♥ 256   💬 32".
    countsLabel->setText("♥ " + std::to_string(post.likeCount) + "   💬 " + std::to_string(post.commentCount));
}

} // namespace OtherUserProfile
