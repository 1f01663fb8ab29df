/*
 * Builds a feed card once per cell and refills it for each post. Construction creates and styles
 * the views, adds them to the card, makes the button row and sets the constraints last, since
 * these need every view in place. After that configure() changes only texts, the cover's
 * visibility and which of two constraints holds the button row, so a reused cell gets no new
 * views.
 */
#include "Views/Common/PostCardCell.h"

#include "Constants/AppColors.h"
#include "Models/PostModels.h"
#include "Utils/DateHelpers.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace {

// The title given here is only a starting value, as configure() sets all three button titles
// again.
std::shared_ptr<ui::Button> makeInteractionButton(const std::string& symbol, const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol, 16, ui::FontWeight::Medium));
    button->setTitle(title);
    button->titleLabel().setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    button->setTintColor(AppColors::textTertiary());
    return button;
}

} // namespace

PostCardCell::PostCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<ui::View>()),
      avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      coverImageView(std::make_shared<ui::ImageView>()),
      likeButton(makeInteractionButton("heart", countTitle(0))),
      commentButton(makeInteractionButton("bubble.left", countTitle(0))),
      shareButton(makeInteractionButton("square.and.arrow.up", shareTitle)) {
    setupUI();
}

PostCardCell::~PostCardCell() = default;

std::string PostCardCell::authorName(const Post& post) {
    if (post.user) {
        if (post.user->nickname) return *post.user->nickname;
        if (post.user->username) return *post.user->username;
    }
    // A user with neither name ends up here too, just like a post without a user.
    return "用户";
}

// The leading blank keeps the number off the symbol beside it in the button.
std::string PostCardCell::countTitle(int64_t count) { return " " + std::to_string(count); }

void PostCardCell::setupUI() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());

    cardView->setBackgroundColor(AppColors::surface());
    cardView->layer().setCornerRadius(12);

    avatarImageView->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 40-point side fixed in setupConstraints(), which makes the avatar a circle;
    // change the two together.
    avatarImageView->layer().setCornerRadius(20);
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatarImageView->setClipsToBounds(true);
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::textTertiary());

    nameLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    nameLabel->setTextColor(AppColors::textPrimary());
    timeLabel->setFont(ui::Font::systemFont(12));
    timeLabel->setTextColor(AppColors::textTertiary());
    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(2);
    contentLabel->setFont(ui::Font::systemFont(14));
    contentLabel->setTextColor(AppColors::textSecondary());
    // Together with the title's two lines, this limits how tall a long post can make its card.
    contentLabel->setNumberOfLines(3);

    coverImageView->setBackgroundColor(AppColors::surfaceVariant());
    coverImageView->layer().setCornerRadius(8);
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);
    coverImageView->setImage(ui::Image::systemName("photo"));
    coverImageView->setTintColor(AppColors::textTertiary());

    contentView().addSubview(cardView);
    // The list's type is spelled out because the members are pointers to different classes, from
    // which a bare braced list could not deduce one type.
    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             avatarImageView, nameLabel, timeLabel, titleLabel, contentLabel, coverImageView})
        cardView->addSubview(member);
    // Has to come before setupConstraints(), which anchors buttonRow; that pointer is null until
    // this call sets it.
    setupInteractionButtons();
    setupConstraints();
}

void PostCardCell::setupInteractionButtons() {
    auto row =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{likeButton, commentButton, shareButton});
    row->setAxis(ui::LayoutAxis::Horizontal);
    row->setSpacing(24);
    cardView->addSubview(row);
    buttonRow = row;
}

void PostCardCell::setupConstraints() {
    // Left on, the autoresizing masks would add constraints of their own that clash with those
    // below. The three buttons are not listed because the row's stack view places them.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             cardView, avatarImageView, nameLabel, timeLabel, titleLabel, contentLabel, coverImageView, buttonRow})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);

    ui::View& content = contentView();
    // Both constraints pin the top of the row, so only one may be active at a time. The one below
    // the text starts active, and configure() chooses again for each post. With a cover the row
    // begins 12 + 75 + 16 = 103 points under the text, without one 16, so a card without pictures
    // is 87 points shorter.
    buttonsBelowCover = buttonRow->topAnchor().constraintEqualTo(coverImageView->bottomAnchor(), 16);
    buttonsBelowContent = buttonRow->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 16);
    // The chain from the card's top through avatar, title, text and button row to its bottom gives
    // the cell its height, so it must stay unbroken. The name and time labels hang beside the
    // avatar outside that chain: the title starts 12 + 40 + 12 = 64 points below the card's top,
    // however tall they are.
    ui::LayoutConstraint::activate({
        cardView->topAnchor().constraintEqualTo(content.topAnchor(), 8),
        cardView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        cardView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        cardView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        avatarImageView->topAnchor().constraintEqualTo(cardView->topAnchor(), 12),
        avatarImageView->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 12),
        avatarImageView->widthAnchor().constraintEqualToConstant(40),
        avatarImageView->heightAnchor().constraintEqualToConstant(40),
        nameLabel->topAnchor().constraintEqualTo(avatarImageView->topAnchor(), 2),
        nameLabel->leadingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 10),
        nameLabel->trailingAnchor().constraintLessThanOrEqualTo(cardView->trailingAnchor(), -12),
        timeLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 2),
        timeLabel->leadingAnchor().constraintEqualTo(nameLabel->leadingAnchor()),
        titleLabel->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 12),
        titleLabel->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 12),
        titleLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -12),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 6),
        contentLabel->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 12),
        contentLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -12),
        coverImageView->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 12),
        coverImageView->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 12),
        coverImageView->widthAnchor().constraintEqualToConstant(100),
        coverImageView->heightAnchor().constraintEqualToConstant(75),
        buttonsBelowContent,
        buttonRow->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 16),
        buttonRow->bottomAnchor().constraintEqualTo(cardView->bottomAnchor(), -16),
    });
}

void PostCardCell::configure(const Post& post) {
    nameLabel->setText(authorName(post));
    // An absent title or text is written as empty rather than skipped, or a reused cell would keep
    // the previous post's words.
    titleLabel->setText(post.title.value_or(""));
    contentLabel->setText(post.content.value_or(""));
    timeLabel->setText(post.createdAt ? timeAgoDisplay(*post.createdAt) : std::string());
    likeButton->setTitle(countTitle(post.likeCount));
    commentButton->setTitle(countTitle(post.commentCount));
    shareButton->setTitle(shareTitle);

    // An absent picture list and an empty one both count as no cover.
    const bool hasCover = post.images && !post.images->empty();
    // Hiding the cover leaves its constraints in force, so on its own it would leave a gap where
    // the picture was; moving the button row closes it. The unwanted constraint is switched off
    // before the other is switched on, since both at once would demand two different positions for
    // the row.
    coverImageView->setHidden(!hasCover);
    (hasCover ? buttonsBelowContent : buttonsBelowCover)->setActive(false);
    (hasCover ? buttonsBelowCover : buttonsBelowContent)->setActive(true);
}
