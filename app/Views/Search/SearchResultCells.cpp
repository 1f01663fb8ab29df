/*
 * Builds the post, user and game rows for tables with fixed row heights. The helpers at the top
 * make the labels, the symbol square and the card; each cell creates its views in the initializer
 * list, then setupUI() places them in the card and adds its own constraints. configure() only
 * replaces texts, so the symbols set at construction stay for the cell's life. No content is tied
 * to a card's bottom edge, so a change of font, gap or line count has to be checked against the
 * cell's rowHeight.
 */
#include "Views/Search/SearchResultCells.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Models/GameModels.h"
#include "Models/PostModels.h"
#include "Models/UserModels.h"
#include "Utils/DateHelpers.h"
#include "Utils/NumberText.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace SearchResults {

namespace {

// Leaves the line count alone; a cell that needs a certain number of lines sets it in its
// setupUI().
std::shared_ptr<ui::Label> makeLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

// A square showing `symbol` where a picture would be.
std::shared_ptr<ui::ImageView> makeSymbolView(const char* symbol, double cornerRadius) {
    auto imageView = std::make_shared<ui::ImageView>();
    // A radius of half the side makes a circle: 20 for the 40-point post avatar, 25 for the
    // 50-point user avatar. The game icon's 8 on 50 points gives a rounded square. Changing a size
    // constraint means changing the radius passed in too.
    imageView->layer().setCornerRadius(cornerRadius);
    // Aspect fill can draw past the bounds, so without clipping the image could cover the rounded
    // corners.
    imageView->setClipsToBounds(true);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setBackgroundColor(AppColors::surfaceVariant());
    imageView->setImage(ui::Image::systemName(symbol));
    imageView->setTintColor(AppColors::primary());
    return imageView;
}

// The cell's card: 16 in from the sides, 4 from the top and bottom.
void setupCard(ui::TableViewCell& cell, const std::shared_ptr<ui::View>& card,
               std::initializer_list<std::shared_ptr<ui::View>> contents) {
    cell.setBackgroundColor(ui::Color::clear());
    cell.contentView().setBackgroundColor(ui::Color::clear());
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(12);
    // The card needs its superview before the constraints below, which refer to it. The contents
    // join the card here for the same reason: callers constrain them against it as soon as this
    // returns.
    cell.contentView().addSubview(card);
    for (const auto& view : contents) card->addSubview(view);
    // The insets come off the row height: a post row of 140 leaves a card of 132, a user row of 70
    // leaves 62 and a game row of 80 leaves 72.
    card->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(4);
        make.leading.trailing.equalToSuperview().inset(16);
    });
}

} // namespace

// ---- Post --------------------------------------------------------------------------------------

SearchPostCell::SearchPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      avatarImageView(makeSymbolView("person.circle.fill", 20)),
      nameLabel(makeLabel(14, ui::FontWeight::Semibold, AppColors::textPrimary())),
      timeLabel(makeLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      titleLabel(makeLabel(15, ui::FontWeight::Semibold, AppColors::textPrimary())),
      contentLabel(makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())) {
    setupUI();
}

SearchPostCell::~SearchPostCell() = default;

void SearchPostCell::setupUI() {
    // Comes first, since the constraints below need the views to be in the card already.
    setupCard(*this, containerView, {avatarImageView, nameLabel, timeLabel, titleLabel, contentLabel});
    titleLabel->setNumberOfLines(1);
    contentLabel->setNumberOfLines(2);
    // The avatar anchors the whole layout: the name lines up with its top, and the title hangs
    // below its bottom edge.
    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(12);
        make.size.equalTo(core::Size{40, 40});
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(avatarImageView->snp().top);
        make.leading.equalTo(avatarImageView->snp().trailing).offset(10);
    });
    // The time keeps to the card: a long name gives way before it runs past the edge.
    timeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel->snp().trailing).offset(8);
        make.centerY.equalTo(nameLabel->snp().centerY);
        make.trailing.lessThanOrEqualTo(containerView->snp().trailing).offset(-12);
    });
    // In a row 390 wide the card is 358, the name starts at 12 + 40 + 10 = 62 and the time ends by
    // 346. A time 60 wide then leaves the name at most 216, up to 278. Without the required
    // priority the time could be the one squeezed.
    timeLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(avatarImageView->snp().bottom).offset(10);
        make.leading.trailing.equalToSuperview().inset(12);
    });
    // The title starts at 12 + 40 + 10 = 62, so of the card's 132 points 70 remain for the title,
    // this gap of 4 and the two lines of content. A third line would need a larger rowHeight.
    contentLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(4);
        make.leading.trailing.equalToSuperview().inset(12);
    });
}

// Each label is written even when its value is missing, which clears what a reused cell showed
// before. The username is not tried here: a user without a nickname shows as "用户".
void SearchPostCell::configure(const Post& post) {
    nameLabel->setText(post.user && post.user->nickname ? *post.user->nickname : "用户");
    timeLabel->setText(post.createdAt ? timeAgoDisplay(*post.createdAt) : "");
    titleLabel->setText(post.title.value_or(""));
    contentLabel->setText(post.content.value_or(""));
}

// ---- User --------------------------------------------------------------------------------------

SearchUserCell::SearchUserCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      avatarImageView(makeSymbolView("person.circle.fill", 25)),
      nameLabel(makeLabel(16, ui::FontWeight::Semibold, AppColors::textPrimary())),
      bioLabel(makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())) {
    setupUI();
}

SearchUserCell::~SearchUserCell() = default;

void SearchUserCell::setupUI() {
    setupCard(*this, containerView, {avatarImageView, nameLabel, bioLabel});
    // Centred in the card of 62, the avatar of 50 has 6 points above and below it, which puts the
    // name's top 10 below the card's.
    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{50, 50});
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(avatarImageView->snp().trailing).offset(12);
        make.top.equalTo(avatarImageView->snp().top).offset(4);
        make.trailing.lessThanOrEqualTo(containerView->snp().trailing).offset(-12);
    });
    bioLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(4);
        make.leading.equalTo(nameLabel->snp().leading);
        // The bio is pinned to the card's right padding, so its width follows the card, while the
        // name may end earlier.
        make.trailing.equalToSuperview().offset(-12);
    });
}

// Fallbacks cover missing values only; an empty nickname or bio is shown empty and does not move
// on to the next choice.
void SearchUserCell::configure(const UserItem& user) {
    nameLabel->setText(user.nickname ? *user.nickname : user.username.value_or("用户"));
    bioLabel->setText(user.bio.value_or("这个人很懒，什么都没写"));
}

// ---- Game --------------------------------------------------------------------------------------

SearchGameCell::SearchGameCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      iconImageView(makeSymbolView("gamecontroller.fill", 8)),
      nameLabel(makeLabel(16, ui::FontWeight::Semibold, AppColors::textPrimary())),
      categoryLabel(makeLabel(12, ui::FontWeight::Regular, AppColors::textSecondary())),
      ratingLabel(makeLabel(12, ui::FontWeight::Medium, AppColors::accentGold())) {
    setupUI();
}

SearchGameCell::~SearchGameCell() = default;

void SearchGameCell::setupUI() {
    setupCard(*this, containerView, {iconImageView, nameLabel, categoryLabel, ratingLabel});
    // The card of 72 leaves 11 points above and below the icon, so the name starts 15 below the
    // card's top.
    iconImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{50, 50});
    });
    ratingLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-12);
        make.centerY.equalToSuperview();
    });
    // The name and the category both end at least 8 before the rating, so they give way and the
    // rating keeps its full width. In a row 390 wide, a rating 40 wide starts at 306 in the card
    // and leaves the name from 74 to 298.
    ratingLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        make.top.equalTo(iconImageView->snp().top).offset(4);
        make.trailing.lessThanOrEqualTo(ratingLabel->snp().leading).offset(-8);
    });
    categoryLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(4);
        make.leading.equalTo(nameLabel->snp().leading);
        make.trailing.lessThanOrEqualTo(ratingLabel->snp().leading).offset(-8);
    });
}

// A missing name leaves its label blank, while a missing category gets the general word for a
// game.
void SearchGameCell::configure(const GameItem& game) {
    nameLabel->setText(game.name.value_or(""));
    categoryLabel->setText(game.category.value_or("游戏"));
    // A game nobody has rated has no score yet, not a score of 0.
    ratingLabel->setText(starRatingText(game.ratingCount == 0 ? std::nullopt : game.rating));
}

} // namespace SearchResults
