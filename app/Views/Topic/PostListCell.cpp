/*
 * Draws a post as a bordered card on a clear cell, with the title and author above a line of like
 * and comment counts. Small helpers create the icons and captions during construction, setupUI
 * places them once, and configure fills in the texts for each post. Texts a post lacks are
 * replaced through firstPresent, so title and author are not left blank.
 */
#include "Views/Topic/PostListCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/PostModels.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace TopicDetail {

namespace {

// Shared by the like and comment icons, so both keep the same tint; their 16-point size comes from
// the constraints in setupUI.
std::shared_ptr<ui::ImageView> makeCountIcon(const std::string& symbol) {
    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(symbol));
    icon->setTintColor(AppColors::textTertiary());
    return icon;
}

std::shared_ptr<ui::Label> makeCaption(const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(AppFonts::caption());
    label->setTextColor(color);
    return label;
}

// Returns the first text that is both set and not empty, else the fallback, which is returned
// unchecked. With an empty title and the content "Hi", the result is "Hi". Text made only of
// spaces counts as present. The result is a reference to one of the arguments, so it must not
// outlive them.
const std::string& firstPresent(const std::optional<std::string>& first, const std::optional<std::string>& second,
                                const std::string& fallback) {
    if (first && !first->empty()) return *first;
    if (second && !second->empty()) return *second;
    return fallback;
}

} // namespace

PostListCell::PostListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<ui::View>()),
      titleLabel(std::make_shared<ui::Label>()),
      authorLabel(makeCaption(AppColors::textSecondary())),
      likeImageView(makeCountIcon("heart")),
      likeCountLabel(makeCaption(AppColors::textTertiary())),
      commentImageView(makeCountIcon("bubble.left")),
      commentCountLabel(makeCaption(AppColors::textTertiary())) {
    // The helpers in the initializer list have already given the icons their symbols and the
    // captions their fonts and colours; setupUI adds the title's style and the layout.
    setupUI();
}

PostListCell::~PostListCell() = default;

void PostListCell::setupUI() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The cell is wider and taller than its card, so a clear background lets the list show through
    // around it.
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    cardView->setBackgroundColor(AppColors::surface());
    cardView->layer().setCornerRadius(12);
    cardView->layer().setBorderWidth(1);
    cardView->layer().setBorderColor(AppColors::border());
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);

    titleLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    // Two lines at most, which also bounds the card when a post's whole content stands in for its
    // title.
    titleLabel->setNumberOfLines(2);
    // Each view joins the card before the constraints below are activated, as constraints between
    // views need a common ancestor. From top to bottom the card needs 14 + title + 8 + author + 8
    // + 16 + 14, so 60 points plus the two texts. The gap between author and icons is a minimum,
    // so any extra height goes there.
    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             titleLabel, authorLabel, likeImageView, likeCountLabel, commentImageView, commentCountLabel}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(member);
    }

    // Cards stand 12 apart.
    ui::LayoutConstraint::activate({
        cardView->topAnchor().constraintEqualTo(content.topAnchor(), 6),
        cardView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -6),
        cardView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        cardView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        titleLabel->topAnchor().constraintEqualTo(cardView->topAnchor(), 14),
        titleLabel->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 14),
        titleLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -14),
        authorLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        authorLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        authorLabel->trailingAnchor().constraintEqualTo(titleLabel->trailingAnchor()),
        authorLabel->bottomAnchor().constraintLessThanOrEqualTo(likeImageView->topAnchor(), -8),
        likeImageView->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        likeImageView->bottomAnchor().constraintEqualTo(cardView->bottomAnchor(), -14),
        likeImageView->widthAnchor().constraintEqualToConstant(16),
        likeImageView->heightAnchor().constraintEqualToConstant(16),
        likeCountLabel->leadingAnchor().constraintEqualTo(likeImageView->trailingAnchor(), 4),
        likeCountLabel->centerYAnchor().constraintEqualTo(likeImageView->centerYAnchor()),
        commentImageView->leadingAnchor().constraintEqualTo(likeCountLabel->trailingAnchor(), 20),
        commentImageView->centerYAnchor().constraintEqualTo(likeImageView->centerYAnchor()),
        commentImageView->widthAnchor().constraintEqualToConstant(16),
        commentImageView->heightAnchor().constraintEqualToConstant(16),
        commentCountLabel->leadingAnchor().constraintEqualTo(commentImageView->trailingAnchor(), 4),
        commentCountLabel->centerYAnchor().constraintEqualTo(likeImageView->centerYAnchor()),
    });
}

void PostListCell::configure(const Post& post) {
    // Built once, on the first call, and then shared by all cells as the fallbacks firstPresent
    // can refer to.
    static const std::string untitledText = untitled;
    static const std::string anonymousText = anonymous;
    titleLabel->setText(firstPresent(post.title, post.content, untitledText));
    // The author has no second choice: the empty optional is passed over, and a missing or empty
    // name goes straight to the fallback.
    authorLabel->setText(firstPresent(post.authorName, std::nullopt, anonymousText));
    // Counts are written out in full, so 12345 reads "12345"; a longer like count pushes the
    // comment icon to the right.
    likeCountLabel->setText(std::to_string(post.likeCount));
    commentCountLabel->setText(std::to_string(post.commentCount));
}

} // namespace TopicDetail
