/*
 * Builds the smaller, indented card for a reply and fills it from a Comment. As in CommentCell,
 * the constructor creates the subviews, setupUI arranges them once and configure rewrites the
 * texts for each row. The time stands under the text instead of beside the name, and there is no
 * row of buttons. The constraints run unbroken from top to bottom, so the text decides the height.
 */
#include "Views/Comment/CommentReplyCell.h"

#include "Constants/AppColors.h"
#include "Models/PostModels.h"
#include "Utils/DateHelpers.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace CommentDetail {

CommentReplyCell::CommentReplyCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()) {
    // Runs last, because it dereferences the subviews created in the initialiser list.
    setupUI();
}

CommentReplyCell::~CommentReplyCell() = default;

void CommentReplyCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);

    // Half transparent, so the screen's background shows through and a reply looks fainter than
    // the comment cards, which use the same colour in full.
    containerView->setBackgroundColor(AppColors::surface().withAlphaComponent(0.5));
    containerView->layer().setCornerRadius(8);
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::textTertiary());
    avatarImageView->setBackgroundColor(AppColors::surfaceVariant());
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Half of the 28-point side set below, so the clipped avatar is a circle.
    avatarImageView->layer().setCornerRadius(14);
    avatarImageView->setClipsToBounds(true);
    nameLabel->setFont(ui::Font::systemFont(13, ui::FontWeight::Semibold));
    nameLabel->setTextColor(AppColors::primary());
    contentLabel->setFont(ui::Font::systemFont(13));
    contentLabel->setTextColor(AppColors::textPrimary());
    // No line limit: the label grows with the reply and the cell with it.
    contentLabel->setNumberOfLines(0);
    timeLabel->setFont(ui::Font::systemFont(11));
    timeLabel->setTextColor(AppColors::textTertiary());

    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{avatarImageView, nameLabel, contentLabel, timeLabel})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(4);
        // The indent that marks a reply: its card starts 44 points further in than a top-level
        // one, which begins at 16. The text then starts at 60 + 8 + 28 + 8 = 104 points from the
        // cell's edge.
        make.leading.equalToSuperview().offset(60);
        make.trailing.equalToSuperview().offset(-16);
    });
    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(8);
        make.size.equalTo(core::Size{28, 28});
    });
    // A long name is cut at its end inside the card.
    nameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(avatarImageView->snp().top);
        make.leading.equalTo(avatarImageView->snp().trailing).offset(8);
        make.trailing.lessThanOrEqualTo(containerView->snp().trailing).offset(-8);
    });
    contentLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(4);
        make.leading.equalTo(nameLabel->snp().leading);
        make.trailing.equalToSuperview().offset(-8);
    });
    // The time is the last link of the vertical chain. The fixed gaps are 8 + 4 + 6 + 8 = 26
    // points inside the card and 8 outside it; without the bottom constraint the cell could not
    // work out its height.
    timeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(contentLabel->snp().bottom).offset(6);
        make.leading.equalTo(nameLabel->snp().leading);
        make.bottom.equalToSuperview().offset(-8);
    });
}

// A nickname is not looked at here: a writer with the nickname "Ann" but no user name appears as
// "用户", while CommentCell would show "Ann". An empty user name is shown as it is.
void CommentReplyCell::configure(const Comment& comment) {
    // Replies name their writer by the user name alone.
    nameLabel->setText(comment.username.value_or("用户"));
    contentLabel->setText(comment.content.value_or(""));
    // Without a date the label is emptied, so no time is left over from the reply this cell showed
    // before.
    timeLabel->setText(comment.createdAt ? timeAgoDisplay(*comment.createdAt) : "");
}

} // namespace CommentDetail
