#include "Views/Tournament/TournamentCell.h"

#include <string>

#include "Constants/AppColors.h"
#include "Models/TournamentModels.h"
#include "Models/TournamentPhase.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"

namespace TournamentList {

namespace {

struct Badge {
    std::string text;
    const ui::Color& fill;
};

// By the state the text names; a tournament still taking sign-ups is one about to start, and a
// text of no known state is shown as it came.
Badge badgeFor(const std::string& status) {
    switch (tournamentPhase(status)) {
    case TournamentPhase::ongoing: return {"进行中", AppColors::success()};
    case TournamentPhase::signUp:
    case TournamentPhase::upcoming: return {"即将开始", AppColors::warning()};
    case TournamentPhase::ended: return {"已结束", AppColors::textTertiary()};
    case TournamentPhase::unknown: break;
    }
    return {status, AppColors::primary()};
}

} // namespace

TournamentCell::TournamentCell() : TournamentCell(ui::Rect{}) {}

TournamentCell::TournamentCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame),
      coverImageView(std::make_shared<ui::ImageView>()),
      gradientLayer(ui::GradientLayer::make()),
      nameLabel(std::make_shared<ui::Label>()),
      gameLabel(std::make_shared<ui::Label>()),
      statusBadge(std::make_shared<ui::Label>()),
      prizeLabel(std::make_shared<ui::Label>()),
      participantsLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

TournamentCell::~TournamentCell() = default;

void TournamentCell::setupUI() {
    ui::View& content = contentView();
    content.setBackgroundColor(AppColors::surface());
    content.layer().setCornerRadius(16);
    content.setClipsToBounds(true);

    coverImageView->setBackgroundColor(AppColors::surfaceVariant());
    // The trophy is drawn whole: filling the wide card, it would lose its top and foot.
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    coverImageView->setImage(ui::Image::systemName("trophy.fill"));
    coverImageView->setTintColor(AppColors::accentGold());
    coverImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(coverImageView);
    ui::LayoutConstraint::activate({
        coverImageView->topAnchor().constraintEqualTo(content.topAnchor()),
        coverImageView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        coverImageView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        coverImageView->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
    });

    gradientLayer->setColors({ui::Color::clear(), AppColors::background().withAlphaComponent(0.9)});
    gradientLayer->setStartPoint({0.5, 0});
    gradientLayer->setEndPoint({0.5, 1});
    content.layer().addSublayer(gradientLayer);

    // The fills are bright, so the word is written in the background's near-black to stay legible.
    statusBadge->setFont(ui::Font::boldSystemFont(10));
    statusBadge->setTextColor(AppColors::background());
    statusBadge->setTextAlignment(ui::TextAlignment::Center);
    statusBadge->layer().setCornerRadius(4);
    statusBadge->setClipsToBounds(true);
    gameLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    gameLabel->setTextColor(AppColors::textSecondary());
    nameLabel->setFont(ui::Font::boldSystemFont(20));
    nameLabel->setTextColor(AppColors::textPrimary());
    prizeLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    prizeLabel->setTextColor(AppColors::accentGold());
    participantsLabel->setFont(ui::Font::systemFont(12));
    participantsLabel->setTextColor(AppColors::textTertiary());
    for (const auto& label : {statusBadge, gameLabel, nameLabel, prizeLabel, participantsLabel}) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(label);
    }
    // A badge wider than 50 points only for a word that needs it; the lines at the bottom stop
    // short of the card's trailing edge, and the prize short of the team count beside it. The
    // badge's least width gives way only on a card too narrow for it and the insets (a new card is
    // laid out once at no size before the grid gives it its own), not the card's edges.
    auto badgeWidth = statusBadge->widthAnchor().constraintGreaterThanOrEqualToConstant(50);
    badgeWidth->setPriority(999);
    ui::LayoutConstraint::activate({
        statusBadge->topAnchor().constraintEqualTo(content.topAnchor(), 12),
        statusBadge->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -12),
        badgeWidth,
        statusBadge->leadingAnchor().constraintGreaterThanOrEqualTo(content.leadingAnchor(), 16),
        statusBadge->heightAnchor().constraintEqualToConstant(20),
        gameLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        gameLabel->trailingAnchor().constraintLessThanOrEqualTo(content.trailingAnchor(), -16),
        gameLabel->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -60),
        nameLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        nameLabel->trailingAnchor().constraintLessThanOrEqualTo(content.trailingAnchor(), -16),
        nameLabel->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -32),
        prizeLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        prizeLabel->trailingAnchor().constraintLessThanOrEqualTo(participantsLabel->leadingAnchor(), -8),
        prizeLabel->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -12),
        participantsLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        participantsLabel->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -12),
    });
}

void TournamentCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    gradientLayer->setFrame(bounds());
}

void TournamentCell::configure(const TournamentItem& tournament) {
    nameLabel->setText(tournament.name);
    gameLabel->setText(tournament.gameName.value_or("游戏"));
    prizeLabel->setText("奖金: " + std::to_string(tournament.prizePool));
    participantsLabel->setText(std::to_string(tournament.currentParticipants) + "支队伍");
    const Badge badge = badgeFor(tournament.statusRaw);
    statusBadge->setText(badge.text);
    statusBadge->setBackgroundColor(badge.fill);
}

} // namespace TournamentList
