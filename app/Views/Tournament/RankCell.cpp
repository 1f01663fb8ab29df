/*
 * Shows one team of a ranking as a rounded card in a table row. The constructor builds the whole
 * view tree and its constraints once through setupUI; configure then changes texts, tint and
 * visibility, so a reused cell needs no rebuilding. Two views share the place column, a number
 * label and a medal image, and configure shows exactly one of them. The label for the initial has
 * no field of its own: setupUI gives it a tag, and configure finds it again by that tag inside the
 * circle.
 */
#include "Views/Tournament/RankCell.h"

#include <optional>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Utils/CharacterText.h"
#include "Utils/ColorHelpers.h"
#include "Utils/RankOrder.h"
#include "Views/Common/FigureFit.h"
#include "Views/Tournament/TeamRank.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace TournamentRankings {

namespace {

// The default branch covers third place and also any number not listed, so a place of 5 passed
// here would come out in the third colour. The caller has to keep such places out, and configure
// does so with its medal test.
ui::Color medalColor(int rank) {
    switch (rank) {
    case 1: return AppColors::accentGold();
    case 2: return colorWithHex("#C0C0C0");
    default: return colorWithHex("#CD7F32");
    }
}

} // namespace

RankCell::RankCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      rankLabel(std::make_shared<ui::Label>()),
      rankImageView(std::make_shared<ui::ImageView>()),
      teamNameLabel(std::make_shared<ui::Label>()),
      statsLabel(std::make_shared<ui::Label>()),
      pointsLabel(std::make_shared<ui::Label>()),
      logoContainer(std::make_shared<ui::View>()) {
    // setupUI dereferences all six views, so it can run only after the initializer list has made
    // them.
    setupUI();
}

RankCell::~RankCell() = default;

void RankCell::setupUI() {
    // The cell and its content view are both clear, so what lies behind the row shows in the gaps
    // around the card: 4 points above and below, 16 at each side.
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());

    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(12);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(card);

    rankLabel->setFont(ui::Font::boldSystemFont(20));
    rankLabel->setTextAlignment(ui::TextAlignment::Center);
    rankLabel->setTextColor(AppColors::textPrimary());
    // Figures wider than their room are drawn smaller, whole: a cut figure reads as another one.
    fitFigure(*rankLabel);
    rankImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The symbol is the same for all three medals and is set once; configure tells them apart by
    // tint alone.
    rankImageView->setImage(ui::Image::systemName("medal.fill"));
    logoContainer->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 40-point side, which turns the square into a circle.
    logoContainer->layer().setCornerRadius(20);
    auto initialLabel = std::make_shared<ui::Label>();
    initialLabel->setFont(ui::Font::boldSystemFont(16));
    initialLabel->setTextColor(AppColors::textSecondary());
    // configure reaches this label through the same constant, so the tag must stay in step and be
    // unique inside the circle.
    initialLabel->setTag(initialTag);
    teamNameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    teamNameLabel->setTextColor(AppColors::textPrimary());
    teamNameLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    statsLabel->setFont(ui::Font::systemFont(12));
    statsLabel->setTextColor(AppColors::textSecondary());
    fitFigure(*statsLabel);
    // The record gives way before the points: it has a second line to go to.
    statsLabel->setContentCompressionResistancePriority(700, ui::LayoutAxis::Horizontal);
    pointsLabel->setFont(ui::Font::boldSystemFont(18));
    pointsLabel->setTextColor(AppColors::accentGold());
    pointsLabel->setTextAlignment(ui::TextAlignment::Right);
    fitFigure(*pointsLabel);
    // The points take the room they need, up to a third of the card; the name gives way first.
    pointsLabel->setContentCompressionResistancePriority(760, ui::LayoutAxis::Horizontal);
    // Hugging holds the label close to the width of its text, above the 60-point minimum set
    // below, and so leaves the rest of the row to the name.
    pointsLabel->setContentHuggingPriority(760, ui::LayoutAxis::Horizontal);

    // The braced list needs one element type, so the labels and the image view are cast to their
    // base; logoContainer already has it.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(rankLabel), std::static_pointer_cast<ui::View>(rankImageView),
          logoContainer, std::static_pointer_cast<ui::View>(teamNameLabel),
          std::static_pointer_cast<ui::View>(statsLabel), std::static_pointer_cast<ui::View>(pointsLabel)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->addSubview(part);
    }
    initialLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The initial stays out of the loop above because its parent is the circle and not the card.
    logoContainer->addSubview(initialLabel);

    // Across the card the fixed parts add up to 16 + 40 + 8 + 40 + 12, so the name starts 116
    // points in. Name and record have only an upper limit at their trailing end, 8 points before
    // the points label, so short texts keep their own width. On a card 343 points wide the points
    // label may grow from 60 to about 114; the two width limits fit together only on a card of at
    // least 180.
    ui::LayoutConstraint::activate({
        card->topAnchor().constraintEqualTo(content.topAnchor(), 4),
        card->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        card->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -4),
        rankLabel->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        rankLabel->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        rankLabel->widthAnchor().constraintEqualToConstant(40),
        rankImageView->centerXAnchor().constraintEqualTo(rankLabel->centerXAnchor()),
        rankImageView->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        rankImageView->widthAnchor().constraintEqualToConstant(24),
        rankImageView->heightAnchor().constraintEqualToConstant(24),
        logoContainer->leadingAnchor().constraintEqualTo(rankLabel->trailingAnchor(), 8),
        logoContainer->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        logoContainer->widthAnchor().constraintEqualToConstant(40),
        logoContainer->heightAnchor().constraintEqualToConstant(40),
        initialLabel->centerXAnchor().constraintEqualTo(logoContainer->centerXAnchor()),
        initialLabel->centerYAnchor().constraintEqualTo(logoContainer->centerYAnchor()),
        teamNameLabel->topAnchor().constraintEqualTo(card->topAnchor(), 14),
        teamNameLabel->leadingAnchor().constraintEqualTo(logoContainer->trailingAnchor(), 12),
        teamNameLabel->trailingAnchor().constraintLessThanOrEqualTo(pointsLabel->leadingAnchor(), -8),
        statsLabel->topAnchor().constraintEqualTo(teamNameLabel->bottomAnchor(), 4),
        statsLabel->leadingAnchor().constraintEqualTo(teamNameLabel->leadingAnchor()),
        statsLabel->trailingAnchor().constraintLessThanOrEqualTo(pointsLabel->leadingAnchor(), -8),
        pointsLabel->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        pointsLabel->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        pointsLabel->widthAnchor().constraintGreaterThanOrEqualToConstant(60),
        pointsLabel->widthAnchor().constraintLessThanOrEqualTo(card->widthAnchor(), 1.0 / 3),
    });
}

void RankCell::configure(const TeamRank& team) {
    teamNameLabel->setText(RankOrder::nameText(team.teamName));
    statsLabel->setText("胜: " + std::to_string(team.wins) + " 负: " + std::to_string(team.losses));
    pointsLabel->setText(std::to_string(team.points) + "分");
    // Empty for a team without a place, which is why both uses below test it before reading the
    // number.
    const std::optional<int> place = placeOf(team);
    // Place 2 gives the silver medal, place 4 the text "#4", and no place the text "-".
    const bool medal = place && *place <= 3;
    // Both views are set on every call, since a reused cell may come from a row of the other kind.
    // The hidden one keeps its old text or tint, which does not show.
    rankLabel->setHidden(medal);
    rankImageView->setHidden(!medal);
    if (medal) rankImageView->setTintColor(medalColor(*place));
    else rankLabel->setText(place ? "#" + std::to_string(*place) : "-");
    // The cast gives null when the tag leads to no label, and the initial is then left as it was.
    if (auto* initial = dynamic_cast<ui::Label*>(logoContainer->viewWithTag(initialTag)))
        initial->setText(nameInitial(team.teamName));
}

} // namespace TournamentRankings
