/*
 * Builds one post's card for a reusable table cell. The constructor creates the views and lays
 * them out once; configure then runs for each post the cell is given and rewrites the texts, the
 * badge and the picture row, so nothing of the previous post remains there. The picture row's
 * height is a stored constraint that configure switches between 80 and 0. Taps on the like button
 * go out through onLike, which configure leaves alone, so whoever fills the cell has to set it for
 * each post.
 */
#include "Views/Community/CommunityPostCell.h"

#include <algorithm>
#include <array>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/PostModels.h"
#include "Utils/DateHelpers.h"
#include "Views/Common/CornerBadge.h"
#include "Views/Common/CyberAvatarView.h"
#include "Views/Common/FigureFit.h"
#include "Views/Common/PostCardCell.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace CommunityScreen {

namespace {

std::shared_ptr<ui::Button> makeCountButton(const std::string& symbol, const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol));
    button->setTitle(title);
    button->titleLabel().setFont(AppFonts::caption());
    // Long counts are drawn smaller, whole, so that the row stays inside the card.
    shrinkText(button->titleLabel());
    button->setTintColor(AppColors::textSecondary());
    return button;
}

// Draws a symbol in a rounded tile and loads nothing: configure uses the number of a post's
// images, not their content. Clipping keeps the picture inside the rounded corners.
std::shared_ptr<ui::ImageView> makeImagePlaceholder() {
    auto imageView = std::make_shared<ui::ImageView>();
    imageView->setBackgroundColor(AppColors::darkSurface());
    imageView->layer().setCornerRadius(8);
    imageView->setClipsToBounds(true);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setImage(ui::Image::systemName("photo"));
    imageView->setTintColor(AppColors::textTertiary());
    return imageView;
}

} // namespace

CommunityPostCell::CommunityPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      avatarImageView(std::make_shared<CyberAvatarView>()),
      nameLabel(std::make_shared<ui::Label>()),
      authBadge(std::make_shared<CornerBadge>(CornerBadge::Style::official)),
      timeLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      imagesContainer(std::make_shared<ui::StackView>()),
      likeButton(makeCountButton("heart", PostCardCell::countTitle(0))),
      commentButton(makeCountButton("bubble.left", PostCardCell::countTitle(0))),
      shareButton(makeCountButton("square.and.arrow.up", PostCardCell::shareTitle)) {
    // Comes after the initialiser list because it uses the views made there. imagesHeight is still
    // null at this point and gets its constraint inside.
    setupUI();
}

CommunityPostCell::~CommunityPostCell() = default;

void CommunityPostCell::setupUI() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);

    nameLabel->setFont(AppFonts::subtitle());
    nameLabel->setTextColor(AppColors::textPrimary());
    // A long name gives way first, cut at its end, so the row stays inside the card.
    nameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    authBadge->setHidden(true);
    // The time takes what the row leaves and stands at the card's trailing edge.
    timeLabel->setFont(AppFonts::caption());
    timeLabel->setTextColor(AppColors::textTertiary());
    timeLabel->setTextAlignment(ui::TextAlignment::Right);
    timeLabel->setContentHuggingPriority(200, ui::LayoutAxis::Horizontal);
    auto headerRow = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{avatarImageView, nameLabel, authBadge, timeLabel});
    headerRow->setAxis(ui::LayoutAxis::Horizontal);
    headerRow->setSpacing(8);
    headerRow->setAlignment(ui::StackView::Alignment::Center);

    titleLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(2);
    contentLabel->setFont(AppFonts::body());
    contentLabel->setTextColor(AppColors::textSecondary());
    contentLabel->setNumberOfLines(3);

    imagesContainer->setAxis(ui::LayoutAxis::Horizontal);
    imagesContainer->setSpacing(8);
    // Pictures share the row's width equally. In a content view 400 points wide the row has 400 -
    // 48 - 32 = 320 points, so one picture gets 320, two get 156 each and three about 101.
    imagesContainer->setDistribution(ui::StackView::Distribution::FillEqually);

    auto buttonRow =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{likeButton, commentButton, shareButton});
    buttonRow->setAxis(ui::LayoutAxis::Horizontal);
    buttonRow->setSpacing(32);
    // Too long for the card, each button gives up its share of the room.
    buttonRow->setDistribution(ui::StackView::Distribution::FillProportionally);
    // The button lives and dies with the cell.
    likeButton->addAction([this](ui::Control&) { likeButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             headerRow, titleLabel, contentLabel, imagesContainer, buttonRow}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(member);
    }
    avatarImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    authBadge->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Just below required, so that the row can fold the badge away while it is hidden.
    auto badgeWidth = authBadge->widthAnchor().constraintEqualToConstant(40);
    badgeWidth->setPriority(999);

    imagesHeight = imagesContainer->heightAnchor().constraintEqualToConstant(80);
    // The chain from the card's top to its bottom gives the cell its height: the fixed gaps inside
    // the card add up to 16 + 12 + 8 + 12 + 16 + 16 = 80 points, and a picture row adds 80 more. A
    // break in the chain would leave the height undetermined. The button row may end before the
    // right margin but not pass it, so short counts need not be stretched.
    ui::LayoutConstraint::activate({
        cardView->topAnchor().constraintEqualTo(content.topAnchor(), 8),
        cardView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        cardView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 24),
        cardView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -24),
        headerRow->topAnchor().constraintEqualTo(cardView->topAnchor(), 16),
        headerRow->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 16),
        headerRow->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -16),
        avatarImageView->widthAnchor().constraintEqualToConstant(44),
        avatarImageView->heightAnchor().constraintEqualToConstant(44),
        badgeWidth,
        authBadge->heightAnchor().constraintEqualToConstant(18),
        titleLabel->topAnchor().constraintEqualTo(headerRow->bottomAnchor(), 12),
        titleLabel->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        contentLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        contentLabel->trailingAnchor().constraintEqualTo(titleLabel->trailingAnchor()),
        imagesContainer->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 12),
        imagesContainer->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        imagesContainer->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -16),
        imagesHeight,
        buttonRow->topAnchor().constraintEqualTo(imagesContainer->bottomAnchor(), 16),
        buttonRow->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        buttonRow->trailingAnchor().constraintLessThanOrEqualTo(cardView->trailingAnchor(), -16),
        buttonRow->bottomAnchor().constraintEqualTo(cardView->bottomAnchor(), -16),
    });
}

// Absent values are written as empty text, not skipped, since a reused cell still shows the last
// post.
void CommunityPostCell::configure(const Post& post) {
    nameLabel->setText(PostCardCell::authorName(post));
    titleLabel->setText(post.title.value_or(""));
    contentLabel->setText(post.content.value_or(""));
    timeLabel->setText(post.createdAt ? timeAgoDisplay(*post.createdAt) : std::string());
    likeButton->setTitle(PostCardCell::countTitle(post.likeCount));
    commentButton->setTitle(PostCardCell::countTitle(post.commentCount));
    // A known share count is shown, zero included, in the form countTitle gives it; without a
    // count the button falls back to its plain share title.
    shareButton->setTitle(post.shareCount ? PostCardCell::countTitle(*post.shareCount) : PostCardCell::shareTitle);

    // A user without a certification passes an empty text, which matches none of the colours and
    // hides the badge. A post without a user hides it directly, as a reused cell may still show
    // the last author's badge.
    if (post.user) updateAuthBadge(post.user->authType.value_or(""));
    else authBadge->setHidden(true);

    // Without pictures the row folds away, leaving no empty space in the card.
    for (const auto& placeholder : std::vector<std::shared_ptr<ui::View>>(imagesContainer->arrangedSubviews())) {
        // The loop runs over a copy of the list, because each removal changes the stack's own.
        // Leaving the arrangement does not take a view off the screen, so it is also removed from
        // its superview.
        imagesContainer->removeArrangedSubview(*placeholder);
        placeholder->removeFromSuperview();
    }
    // Five images give 3 placeholders, two give 2, and an absent list gives 0.
    const std::size_t imageCount = post.images ? std::min<std::size_t>(post.images->size(), maximumImages) : 0;
    for (std::size_t index = 0; index < imageCount; ++index)
        imagesContainer->addArrangedSubview(makeImagePlaceholder());
    imagesContainer->setHidden(imageCount == 0);
    // Hiding alone would not free the space, because the container is an ordinary subview of the
    // card held by constraints. With height 0, the gaps of 12 and 16 points remain between text
    // and buttons.
    imagesHeight->setConstant(imageCount == 0 ? 0 : 80);
}

// The badge's look was fixed in the constructor, so the colour decides only whether it shows.
// "gold" shows it; "Gold" or an unknown word hides it.
void CommunityPostCell::updateAuthBadge(const std::string& authType) {
    static constexpr std::array<std::string_view, 5> certified{"yellow", "gold", "purple", "red", "blue"};
    authBadge->setHidden(std::ranges::find(certified, authType) == certified.end());
}

// Calls a copy, so the running handler stays valid even if it replaces onLike. Without a handler
// the tap does nothing.
void CommunityPostCell::likeButtonTapped() {
    if (auto callback = onLike) callback();
}

} // namespace CommunityScreen
