/*
 * Draws one matchmaking result as a card inside a table cell. The constructor creates the parts
 * and setupUI builds the view tree and its constraints, so the layout work is done once for a
 * cell. After that configure writes the texts of one item, and may be called again with another
 * item when the table reuses the cell. It sets all six labels on every call, which is why nothing
 * has to be cleared between two items.
 */
#include "Views/Tournament/MatchmakingCell.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Utils/CharacterText.h"
#include "Views/Tournament/MatchmakingItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace TeamMatchmaking {

// The seven parts are made in the initialiser list because setupUI, called from the body,
// dereferences them all.
MatchmakingCell::MatchmakingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      avatarContainer(std::make_shared<ui::View>()),
      avatarLabel(std::make_shared<ui::Label>()),
      nameLabel(std::make_shared<ui::Label>()),
      gameLabel(std::make_shared<ui::Label>()),
      skillBadge(std::make_shared<ui::Label>()),
      scoreLabel(std::make_shared<ui::Label>()),
      winRateLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

MatchmakingCell::~MatchmakingCell() = default;

// Meant to run once, from the constructor: a second run would add another card and a second set of
// constraints.
void MatchmakingCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());

    // No member holds the card, as configure has nothing to change on it; once this method
    // returns, the view tree is what keeps it alive.
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(12);
    // Without this the autoresizing mask would add constraints of its own, which clash with the
    // ones activated below.
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(card);

    avatarContainer->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 40-point width and height set below, which makes the square a circle; change the
    // three numbers together.
    avatarContainer->layer().setCornerRadius(20);
    avatarLabel->setFont(ui::Font::boldSystemFont(14));
    avatarLabel->setTextColor(AppColors::textSecondary());
    avatarLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    nameLabel->setTextColor(AppColors::textPrimary());
    // A long name gives way to the badge and the figures, ending in an ellipsis.
    nameLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    nameLabel->setContentCompressionResistancePriority(250, ui::LayoutAxis::Horizontal);
    gameLabel->setFont(ui::Font::systemFont(12));
    gameLabel->setTextColor(AppColors::textTertiary());
    gameLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    // The game yields in the same way to the win rate, whose leading edge, less 8 points, is its
    // limit.
    gameLabel->setContentCompressionResistancePriority(250, ui::LayoutAxis::Horizontal);
    skillBadge->setFont(ui::Font::boldSystemFont(10));
    skillBadge->setTextColor(ui::Color::white());
    skillBadge->setBackgroundColor(AppColors::primaryDark());
    skillBadge->layer().setCornerRadius(4);
    // The corner radius alone does not cut a label's background; clipping gives the badge its
    // rounded corners.
    skillBadge->setClipsToBounds(true);
    skillBadge->setTextAlignment(ui::TextAlignment::Center);
    // The badge is fixed at 40 points wide, so a longer level such as "Lv.100" is drawn in a
    // smaller font rather than cut off.
    skillBadge->setAdjustsFontSizeToFitWidth(true);
    scoreLabel->setFont(ui::Font::boldSystemFont(14));
    scoreLabel->setTextColor(AppColors::accentGold());
    scoreLabel->setTextAlignment(ui::TextAlignment::Right);
    winRateLabel->setFont(ui::Font::systemFont(12));
    winRateLabel->setTextColor(AppColors::success());
    winRateLabel->setTextAlignment(ui::TextAlignment::Right);

    // The casts give the braced list one element type, which the loop needs to deduce it. The
    // parts must be under the card before the constraints are activated, because a constraint can
    // join just views that share an ancestor.
    for (const std::shared_ptr<ui::View>& view :
         {avatarContainer, std::static_pointer_cast<ui::View>(nameLabel), std::static_pointer_cast<ui::View>(gameLabel),
          std::static_pointer_cast<ui::View>(skillBadge), std::static_pointer_cast<ui::View>(scoreLabel),
          std::static_pointer_cast<ui::View>(winRateLabel)}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->addSubview(view);
    }
    avatarLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The initial goes into the circle and not into the card, and is centred there, so it follows
    // wherever the circle is placed.
    avatarContainer->addSubview(avatarLabel);

    // No text is tied to the card's bottom, so the labels do not give the row its height; it has
    // to come from outside, as rowHeight in the header. Of those 76 points, 4 above and 4 below
    // leave a card of 68, with 14 over and under the 40-point circle. The badge hangs on the
    // name's trailing edge and so moves with its length, until the score, 8 points further on,
    // stops it and the name is shortened.
    ui::LayoutConstraint::activate({
        card->topAnchor().constraintEqualTo(content.topAnchor(), 4),
        card->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -4),
        card->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        avatarContainer->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 12),
        avatarContainer->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        avatarContainer->widthAnchor().constraintEqualToConstant(40),
        avatarContainer->heightAnchor().constraintEqualToConstant(40),
        avatarLabel->centerXAnchor().constraintEqualTo(avatarContainer->centerXAnchor()),
        avatarLabel->centerYAnchor().constraintEqualTo(avatarContainer->centerYAnchor()),
        nameLabel->topAnchor().constraintEqualTo(card->topAnchor(), 12),
        nameLabel->leadingAnchor().constraintEqualTo(avatarContainer->trailingAnchor(), 10),
        // An empty name keeps its line, so the game stays below the level badge.
        nameLabel->heightAnchor().constraintGreaterThanOrEqualToConstant(nameLabel->font().lineHeight()),
        gameLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 4),
        gameLabel->leadingAnchor().constraintEqualTo(nameLabel->leadingAnchor()),
        gameLabel->trailingAnchor().constraintLessThanOrEqualTo(winRateLabel->leadingAnchor(), -8),
        skillBadge->topAnchor().constraintEqualTo(card->topAnchor(), 14),
        skillBadge->leadingAnchor().constraintEqualTo(nameLabel->trailingAnchor(), 8),
        skillBadge->widthAnchor().constraintEqualToConstant(40),
        skillBadge->heightAnchor().constraintEqualToConstant(18),
        skillBadge->trailingAnchor().constraintLessThanOrEqualTo(scoreLabel->leadingAnchor(), -8),
        scoreLabel->topAnchor().constraintEqualTo(card->topAnchor(), 12),
        scoreLabel->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -12),
        winRateLabel->topAnchor().constraintEqualTo(scoreLabel->bottomAnchor(), 4),
        winRateLabel->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -12),
    });
}

// The item is read during the call and not kept. Its avatar value is not used here: the circle
// shows the initial whether or not there is one.
void MatchmakingCell::configure(const MatchmakingItem& item) {
    // Taken from the name as it came, not from the placeholder below, which would put "未" in the
    // circle.
    avatarLabel->setText(nameInitial(item.name));
    // A row without a name still says what it is, beside its "?" circle.
    nameLabel->setText(item.name.empty() ? "未命名" : item.name);
    gameLabel->setText(item.gameName);
    // Level 12 reads "Lv.12"; the number goes in as it is, without a range check.
    skillBadge->setText("Lv." + std::to_string(item.skillLevel));
    scoreLabel->setText(item.scoreText());
    winRateLabel->setText(item.winRateText());
}

} // namespace TeamMatchmaking
