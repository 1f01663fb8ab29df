/*
 * Builds the card shown for one stream in a table and fills it with that stream's data. The
 * constructor creates every view with placeholder text and then has setupUI style, nest and
 * constrain them, so the layout is made once per cell. After that configure only replaces label
 * texts, which lets a reused cell take another stream without touching its views or constraints.
 */
#include "Views/Live/LiveStreamTableViewCell.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/LiveModels.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace LiveList {

namespace {

// The text given here is a placeholder that stands until configure overwrites it; font and colour
// are not changed again in this class.
std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, const ui::Color& color, const std::string& text) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setText(text);
    return label;
}

} // namespace

// In this constructor reuseIdentifier means the parameter, which hides the class constant of the
// same name, and it is empty or unspecified once moved into the base. The body runs after all
// members are initialized, and setupUI relies on that because it dereferences each view.
LiveStreamTableViewCell::LiveStreamTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      coverImageView(std::make_shared<ui::ImageView>()),
      streamerLabel(makeLabel(AppFonts::title(), AppColors::textPrimary(), "主播")),
      titleLabel(makeLabel(AppFonts::body(), AppColors::textSecondary(), "直播标题")),
      viewerCountLabel(makeLabel(AppFonts::caption(), AppColors::cyberCyan(), "0 观看")),
      likeButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      followButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      gameNameLabel(makeLabel(AppFonts::caption(), AppColors::textTertiary(), "游戏")) {
    setupUI();
}

LiveStreamTableViewCell::~LiveStreamTableViewCell() = default;

// Meant to run once per cell: a second call would activate a second set of constraints on the same
// views.
void LiveStreamTableViewCell::setupUI() {
    // With the cell and its content view both clear, the 8 pt margin around the card shows what
    // lies behind the cell.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    // Aspect fill may scale a picture beyond the view's bounds, so clipping has to stay on; it
    // also cuts the picture to the rounded corners.
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);
    coverImageView->setBackgroundColor(AppColors::cardBackground());
    coverImageView->layer().setCornerRadius(12);
    coverImageView->setImage(ui::Image::systemName("video.fill"));
    coverImageView->setTintColor(AppColors::cyberCyan());

    // The title may take one line or two, and the game name and buttons hang below its bottom
    // edge, so they move down with a longer title.
    titleLabel->setNumberOfLines(2);

    likeButton->setImage(ui::Image::systemName("heart"), ui::ControlState::Normal);
    // Each look is registered for its control state, so a change of the selected state swaps it
    // without setting images or titles again.
    likeButton->setImage(ui::Image::systemName("heart.fill"), ui::ControlState::Selected);
    likeButton->setTintColor(AppColors::neonPurple());
    likeButton->setTitle("点赞", ui::ControlState::Normal);

    followButton->setTitle("关注", ui::ControlState::Normal);
    followButton->setTitle("已关注", ui::ControlState::Selected);
    followButton->setBackgroundColor(AppColors::primaryDark());
    followButton->setTitleColor(ui::Color::white());
    followButton->layer().setCornerRadius(8);
    // Room at each end, so that the rounded corners stay clear of the title.
    followButton->setContentEdgeInsets({0, 8, 0, 8});

    ui::View& content = contentView();
    // Constraints alone place these views; left on, the autoresizing mask would be turned into
    // constraints that conflict with them.
    containerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerGlassView);
    ui::View& card = *containerGlassView;
    // The views must be inside the card before activation, since a constraint needs both of its
    // views in one hierarchy.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             coverImageView, streamerLabel, viewerCountLabel, titleLabel, gameNameLabel, likeButton, followButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        card.addSubview(view);
    }
    // The vertical chain runs from the cover down through the streamer, title and game name to the
    // buttons. The cover has the only fixed height: the streamer label starts 16 + 200 + 12 = 228
    // pt below the card's top, which is 236 pt below the content view's top.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),

        coverImageView->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        coverImageView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        coverImageView->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        coverImageView->heightAnchor().constraintEqualToConstant(200),

        streamerLabel->topAnchor().constraintEqualTo(coverImageView->bottomAnchor(), 12),
        streamerLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),

        viewerCountLabel->topAnchor().constraintEqualTo(coverImageView->bottomAnchor(), 12),
        viewerCountLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),

        titleLabel->topAnchor().constraintEqualTo(streamerLabel->bottomAnchor(), 6),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),

        gameNameLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 6),
        gameNameLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),

        likeButton->topAnchor().constraintEqualTo(gameNameLabel->bottomAnchor(), 12),
        likeButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),

        followButton->topAnchor().constraintEqualTo(gameNameLabel->bottomAnchor(), 12),
        followButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),

        // The like button closes the card: it ends 8 pt below the card's lower edge.
        card.bottomAnchor().constraintEqualTo(likeButton->bottomAnchor(), -8),
    });
}

// Writes all four labels on every call, so no text of an earlier stream stays in a reused cell. A
// stream without a game gets an empty string for the same reason, not the placeholder. The viewer
// count is written out in full, with no grouping or shortening.
void LiveStreamTableViewCell::configure(const LiveStreamItem& stream) {
    streamerLabel->setText(stream.streamer);
    titleLabel->setText(stream.title);
    viewerCountLabel->setText(std::to_string(stream.viewerCount) + " 观看");
    gameNameLabel->setText(stream.gameName.value_or(""));
}

} // namespace LiveList
