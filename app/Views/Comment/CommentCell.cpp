/*
 * Builds the card for a top-level comment and fills it from a Comment. The constructor creates the
 * subviews and setupUI styles and constrains them once; configure then writes the texts for
 * whichever comment the row shows. An unbroken chain of constraints from the card's top to its
 * bottom lets the cell's height follow the length of the text. Absent fields get a fallback, so a
 * reused cell shows nothing of its former comment.
 */
#include "Views/Comment/CommentCell.h"

#include "Constants/AppColors.h"
#include "Models/PostModels.h"
#include "Utils/DateHelpers.h"
#include "Utils/NumberText.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"

namespace CommentDetail {

namespace {

// Icon and title share one button, so callers start the title with a space to keep the two apart.
// No action is attached here.
std::shared_ptr<ui::Button> makeActionButton(const std::string& symbol, const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol));
    button->setTitle(title);
    button->titleLabel().setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    button->setTintColor(AppColors::textTertiary());
    return button;
}

} // namespace

// The subviews must exist before setupUI runs, since it dereferences them. The like button shows 0
// until configure sets the real count.
CommentCell::CommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      actionStack(std::make_shared<ui::StackView>()),
      likeButton(makeActionButton("heart", " 0")),
      replyButton(makeActionButton("bubble.left", " 回复")) {
    setupUI();
}

CommentCell::~CommentCell() = default;

void CommentCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);

    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::primary());
    avatarImageView->setBackgroundColor(AppColors::surfaceVariant());
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Half of the 40-point side set below; together with the clipping it makes the avatar a
    // circle.
    avatarImageView->layer().setCornerRadius(20);
    avatarImageView->setClipsToBounds(true);
    nameLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    nameLabel->setTextColor(AppColors::textPrimary());
    timeLabel->setFont(ui::Font::systemFont(12));
    timeLabel->setTextColor(AppColors::textTertiary());
    contentLabel->setFont(ui::Font::systemFont(14));
    contentLabel->setTextColor(AppColors::textPrimary());
    // Zero lifts the line limit, so a long comment is shown whole.
    contentLabel->setNumberOfLines(0);
    actionStack->setAxis(ui::LayoutAxis::Horizontal);
    actionStack->setSpacing(20);
    actionStack->addArrangedSubview(likeButton);
    actionStack->addArrangedSubview(replyButton);

    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             avatarImageView, nameLabel, timeLabel, contentLabel, actionStack})
        containerView->addSubview(view);

    // Two neighbouring cards lie 16 points apart, 8 from each cell.
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(12);
        make.size.equalTo(core::Size{40, 40});
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(avatarImageView->snp().top);
        make.leading.equalTo(avatarImageView->snp().trailing).offset(10);
    });
    // A long name is cut at its end so that the time after it stays whole inside the card.
    nameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    timeLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    timeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel->snp().trailing).offset(8);
        make.centerY.equalTo(nameLabel->snp().centerY);
        // An upper bound rather than an equality: after a short name the time stays 8 points
        // behind it instead of being pulled to the card's edge.
        make.trailing.lessThanOrEqualTo(containerView->snp().trailing).offset(-12);
    });
    contentLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(6);
        make.leading.equalTo(nameLabel->snp().leading);
        make.trailing.equalToSuperview().offset(-12);
    });
    // The bottom constraint closes the vertical chain that gives the cell its height. The fixed
    // gaps add up to 12 + 6 + 12 + 12 = 42 points inside the card and 16 outside it; the name, the
    // text and the buttons add the rest.
    actionStack->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(contentLabel->snp().bottom).offset(12);
        make.leading.equalTo(nameLabel->snp().leading);
        make.bottom.equalToSuperview().offset(-12);
    });
}

std::string CommentCell::displayName(const Comment& comment) {
    if (comment.username) return *comment.username;
    // A user can be present without a nickname, so both are checked before the nickname is read.
    if (comment.user && comment.user->nickname) return *comment.user->nickname;
    return "用户";
}

void CommentCell::configure(const Comment& comment) {
    nameLabel->setText(displayName(comment));
    contentLabel->setText(comment.content.value_or(""));
    // A comment without a date clears the label; otherwise a reused cell would go on showing the
    // time of another comment.
    timeLabel->setText(comment.createdAt ? timeAgoDisplay(*comment.createdAt) : "");
    // Keeps the leading space that the title was created with, so the count does not touch the
    // heart.
    likeButton->setTitle(" " + countText(comment.likeCount));
}

} // namespace CommentDetail
