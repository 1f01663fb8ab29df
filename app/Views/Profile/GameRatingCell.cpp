/*
 * Builds a card row for one rating, fills it with text at once and lets the avatar arrive later
 * through a fetch. The labels form a vertical chain from the card's top to its bottom, so the
 * comment's wrapped height sets the row's height. The static measurement runs the same constructor
 * and configure as a row on screen, which keeps the two in step. A row holds at most one fetch,
 * dropped before another starts, on reuse and on destruction.
 */
#include "Views/Profile/GameRatingCell.h"

#include <cmath>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Models/GameModels.h"
#include "Utils/DateHelpers.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/views/Window.h"

namespace GameDetail {

namespace {

std::shared_ptr<ui::Label> makeRatingLabel(const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

} // namespace

GameRatingCell::GameRatingCell()
    : cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      avatarImageView(std::make_shared<ui::ImageView>()),
      usernameLabel(makeRatingLabel(ui::Font::systemFont(15, ui::FontWeight::Semibold), AppColors::textPrimary())),
      ratingLabel(makeRatingLabel(ui::Font::systemFont(14, ui::FontWeight::Medium), AppColors::warning())),
      contentLabel(makeRatingLabel(ui::Font::systemFont(14), AppColors::textSecondary())),
      dateLabel(makeRatingLabel(ui::Font::systemFont(12), AppColors::textTertiary())) {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    avatarImageView->setBackgroundColor(AppColors::darkSurface());
    // Half of the 40-point side, which makes the square a circle; clipping is needed for the
    // picture to follow it.
    avatarImageView->layer().setCornerRadius(20);
    avatarImageView->setClipsToBounds(true);
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Zero lifts the line limit, so a long comment wraps instead of being cut.
    contentLabel->setNumberOfLines(0);

    contentView().addSubview(cardView);
    for (const std::shared_ptr<ui::View>& part :
         {std::shared_ptr<ui::View>(avatarImageView), std::shared_ptr<ui::View>(usernameLabel),
          std::shared_ptr<ui::View>(ratingLabel), std::shared_ptr<ui::View>(contentLabel),
          std::shared_ptr<ui::View>(dateLabel)})
        cardView->addSubview(part);
    cardView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(12);
        make.size.equalTo(core::Size{40, 40});
    });
    // The comment's width follows from these insets: in a 375-point table the card is 375 - 32 =
    // 343 wide, and the text gets 343 - 62 - 12 = 269.
    usernameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(14);
        make.leading.equalTo(avatarImageView->snp().trailing).offset(10);
        make.trailing.lessThanOrEqualTo(ratingLabel->snp().leading).offset(-8);
    });
    ratingLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY.equalTo(usernameLabel->snp().centerY);
        make.trailing.equalToSuperview().offset(-12);
    });
    contentLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(usernameLabel->snp().bottom).offset(6);
        make.leading.equalTo(avatarImageView->snp().trailing).offset(10);
        make.trailing.equalToSuperview().offset(-12);
    });
    dateLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(contentLabel->snp().bottom).offset(6);
        make.leading.equalTo(avatarImageView->snp().trailing).offset(10);
        // An upper bound, not an equality: the card may be slightly taller than its text, as
        // happens when the measured height is rounded up.
        make.bottom.lessThanOrEqualToSuperview().offset(-12);
    });
}

GameRatingCell::~GameRatingCell() {
    // The callback holds a bare this, so a pending fetch must be cancelled before the image view
    // goes.
    if (avatarFetch) avatarFetch->cancel();
}

// The avatar's fetch ends with this row or with its next rating, so it may hold the row plainly.
void GameRatingCell::configure(const GameRatingItem& rating) {
    // Must come before the new fetch, or the previous user's picture could stay or land in this
    // row.
    forgetAvatar();
    if (rating.userAvatar && !rating.userAvatar->empty())
        avatarFetch = ui::ImageFetcher::shared().fetch(*rating.userAvatar, ui::Screen::main().pixels({40, 40}),
                                                       [this](std::shared_ptr<ui::Image> image) {
                                                           if (image) avatarImageView->setImage(std::move(image));
                                                       });
    // A missing name or comment is written as empty text, because a reused row still carries the
    // last rating's words.
    usernameLabel->setText(rating.userName.value_or(""));
    ratingLabel->setText("★ " + std::to_string(rating.rating));
    contentLabel->setText(rating.comment.value_or(""));
    dateLabel->setText(dateString(rating.createdAt));
}

// Measured on a cell of its own, without the avatar, whose picture does not change the height.
double GameRatingCell::height(const GameRatingItem& rating, double width) {
    GameRatingCell sizing;
    // A copy, since the rating is const and dropping its avatar keeps the measurement from
    // starting a fetch.
    GameRatingItem shown = rating;
    shown.userAvatar.reset();
    sizing.configure(shown);
    // Rounded up so that a fraction does not clip the last line: 96.2 becomes 97. A whole cell is
    // built per call, so callers do well to keep the result.
    return std::ceil(sizing.fittingHeight(width));
}

void GameRatingCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    forgetAvatar();
}

// Can be called repeatedly: with no fetch held, it just clears the picture.
void GameRatingCell::forgetAvatar() {
    if (avatarFetch) avatarFetch->cancel();
    avatarFetch.reset();
    avatarImageView->setImage(nullptr);
}

} // namespace GameDetail
