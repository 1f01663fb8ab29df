/*
 * Draws one row of a post's comment list, or the placeholder row when there are no comments. The
 * constructor builds and constrains the views once; configure and configureEmpty then change only
 * the texts and one colour. Because rows are reused, both methods write the same three labels:
 * whatever one of them sets, the other has to set too, or a row keeps part of its former content.
 */
#include "Views/Post/PostCommentCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/PostModels.h"
#include "Utils/DateHelpers.h"
#include "Views/Common/CyberAvatarView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace PostDetail {

PostCommentCell::PostCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      avatarImageView(std::make_shared<CyberAvatarView>()),
      usernameLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

PostCommentCell::~PostCommentCell() = default;

void PostCommentCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);

    usernameLabel->setFont(AppFonts::caption());
    usernameLabel->setTextColor(AppColors::textPrimary());
    // The name gives up its width first, so the time beside it stays whole on a narrow row.
    usernameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    timeLabel->setFont(AppFonts::small());
    timeLabel->setTextColor(AppColors::textTertiary());
    contentLabel->setFont(AppFonts::body());
    contentLabel->setTextColor(AppColors::textSecondary());
    // The row's height does not grow with the text, so longer comments are cut after the second
    // line.
    contentLabel->setNumberOfLines(2);

    ui::View& content = contentView();
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{avatarImageView, usernameLabel, contentLabel, timeLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(view);
    }
    ui::LayoutConstraint::activate({
        avatarImageView->widthAnchor().constraintEqualToConstant(36),
        avatarImageView->heightAnchor().constraintEqualToConstant(36),
        avatarImageView->topAnchor().constraintEqualTo(content.topAnchor(), 8),
        avatarImageView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        usernameLabel->topAnchor().constraintEqualTo(avatarImageView->topAnchor()),
        usernameLabel->leadingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 12),
        // A long name is cut at its end before it reaches the time.
        usernameLabel->trailingAnchor().constraintLessThanOrEqualTo(timeLabel->leadingAnchor(), -8),
        timeLabel->topAnchor().constraintEqualTo(usernameLabel->topAnchor()),
        timeLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(usernameLabel->bottomAnchor(), 4),
        contentLabel->leadingAnchor().constraintEqualTo(usernameLabel->leadingAnchor()),
        contentLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
    });
}

std::string PostCommentCell::displayName(const Comment& comment) {
    // Only an absent nickname falls through. With no nickname and a comment username of "li" the
    // row reads "li"; the nested user's own username is not consulted here.
    if (comment.user && comment.user->nickname) return *comment.user->nickname;
    return comment.username.value_or("用户");
}

void PostCommentCell::configure(const Comment& comment) {
    usernameLabel->setText(displayName(comment));
    contentLabel->setText(comment.content.value_or(""));
    // A reused placeholder row drew its text in the tertiary colour.
    contentLabel->setTextColor(AppColors::textSecondary());
    timeLabel->setText(formatDate(comment.createdAt));
}

void PostCommentCell::configureEmpty() {
    // The name and the time are blanked because the row may have shown a real comment before.
    usernameLabel->setText("");
    contentLabel->setText(emptyText);
    contentLabel->setTextColor(AppColors::textTertiary());
    timeLabel->setText("");
}

std::string PostCommentCell::formatDate(const std::optional<core::Date>& date) {
    // A comment without a date leaves the time blank instead of showing a made-up one.
    return date ? timeAgoDisplay(*date) : std::string();
}

} // namespace PostDetail
