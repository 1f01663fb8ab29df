/*
 * Shows a post as a title, a text and two counts on a glass card, in a row whose height follows
 * its texts. The constructor runs setupUI once to set the styles and join the labels in an
 * unbroken vertical chain from the cell's top to its bottom. Configure then changes only texts,
 * and the chain gives the new height.
 */
#include "Views/User/UserPostTableViewCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/PostModels.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace UserProfile {

UserPostTableViewCell::UserPostTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      likeCountLabel(std::make_shared<ui::Label>()),
      commentCountLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

UserPostTableViewCell::~UserPostTableViewCell() = default;

void UserPostTableViewCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    // Only the highlight is switched off; the row can still be selected, which the profile screen
    // relies on to open a post.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    titleLabel->setFont(AppFonts::subtitle());
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(2);
    contentLabel->setFont(AppFonts::caption());
    contentLabel->setTextColor(AppColors::textSecondary());
    contentLabel->setNumberOfLines(3);
    likeCountLabel->setFont(AppFonts::caption());
    likeCountLabel->setTextColor(AppColors::cyberCyan());
    commentCountLabel->setFont(AppFonts::caption());
    commentCountLabel->setTextColor(AppColors::neonPurple());

    ui::View& content = contentView();
    containerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerGlassView);
    ui::View& card = *containerGlassView;
    for (const auto& label : {titleLabel, contentLabel, likeCountLabel, commentCountLabel}) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        card.addSubview(label);
    }
    // The fixed distances add up to 8 + 16 + 8 + 12 + 16 + 8 = 68 points, to which the heights of
    // title, text and like count are added. Breaking any link of this chain would leave an
    // automatic row height with nothing to measure. The gap above the counts is a minimum, so it
    // takes up the surplus when the row is taller: texts of 50 points need 118, and in a row of
    // 140 that gap grows from 12 to 34.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        contentLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        contentLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        likeCountLabel->topAnchor().constraintGreaterThanOrEqualTo(contentLabel->bottomAnchor(), 12),
        likeCountLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        likeCountLabel->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
        commentCountLabel->centerYAnchor().constraintEqualTo(likeCountLabel->centerYAnchor()),
        commentCountLabel->leadingAnchor().constraintEqualTo(likeCountLabel->trailingAnchor(), 16),
    });
}

// All four labels are written each time, missing title or text as an empty string, so a reused
// cell shows nothing of the post it held before.
void UserPostTableViewCell::configure(const Post& post) {
    titleLabel->setText(post.title.value_or(""));
    contentLabel->setText(post.content.value_or(""));
    likeCountLabel->setText("♥ " + std::to_string(post.likeCount));
    commentCountLabel->setText("💬 " + std::to_string(post.commentCount));
}

} // namespace UserProfile
