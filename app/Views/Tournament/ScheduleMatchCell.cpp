/*
 * Lays out a match as a card in a table row and fills it from a Match. The constructor calls
 * setupUI once, which creates the fixed look and a chain of constraints from the card's top to its
 * bottom, so the texts decide the height of the row. configure then writes the texts, which Match
 * itself words, and picks the colours and the badge from the match status. Names may take one line
 * or two, and the constraints on the time label keep it clear of whichever part reaches lowest.
 */
#include "Views/Tournament/ScheduleMatchCell.h"

#include <initializer_list>
#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/FigureFit.h"
#include "Views/Tournament/ScheduleMatch.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace TournamentSchedule {

MatchCell::MatchCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      teamALabel(std::make_shared<ui::Label>()),
      teamBLabel(std::make_shared<ui::Label>()),
      scoreLabel(std::make_shared<ui::Label>()),
      statusDot(std::make_shared<ui::View>()),
      roundLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      liveBadge(std::make_shared<ui::Label>()) {
    // Runs last, because setupUI works on the views made in the initializer list.
    setupUI();
}

MatchCell::~MatchCell() = default;

void MatchCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    // With cell and content clear, the 6-point insets of the card show as gaps, 12 points between
    // two neighbouring cards.
    content.setBackgroundColor(ui::Color::clear());

    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerView);

    roundLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    roundLabel->setTextColor(AppColors::textTertiary());
    // White on the deep red: the badge's text reads at its small size.
    liveBadge->setText("🔴 LIVE");
    liveBadge->setFont(ui::Font::systemFont(10, ui::FontWeight::Bold));
    liveBadge->setTextColor(ui::Color::white());
    liveBadge->setBackgroundColor(AppColors::dangerDark());
    liveBadge->layer().setCornerRadius(4);
    // The badge has a background of its own, and clipping cuts it to the rounded corners.
    liveBadge->setClipsToBounds(true);
    liveBadge->setTextAlignment(ui::TextAlignment::Center);
    // Starts hidden; configure shows it for a live match and hides it again for the others.
    liveBadge->setHidden(true);
    teamALabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    teamALabel->setTextColor(AppColors::textPrimary());
    // Team A is set against its trailing edge and team B against its leading one, so both names
    // sit close to the score however short they are.
    teamALabel->setTextAlignment(ui::TextAlignment::Right);
    scoreLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    scoreLabel->setTextAlignment(ui::TextAlignment::Center);
    // A score too long for the room between the names is drawn smaller, whole, then wraps, rather
    // than pushing the names off the card.
    fitFigure(*scoreLabel);
    teamBLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    teamBLabel->setTextColor(AppColors::textPrimary());
    teamBLabel->setTextAlignment(ui::TextAlignment::Natural);
    // A team name longer than its side takes a second line and then ends in an ellipsis, rather
    // than running under the score.
    for (const std::shared_ptr<ui::Label>& name : {teamALabel, teamBLabel}) {
        name->setNumberOfLines(2);
        name->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    }
    // Half of the 8-point side, so the square shows as a round dot.
    statusDot->layer().setCornerRadius(4);
    timeLabel->setFont(ui::Font::systemFont(12));
    timeLabel->setTextColor(AppColors::textTertiary());

    // Naming the list's type converts each label to a pointer to its base; a bare braced list of
    // labels and views would have no single type to deduce.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             roundLabel, liveBadge, teamALabel, scoreLabel, teamBLabel, statusDot, timeLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The parts join the card before the constraints are activated, because those tie the
        // parts to the card and to each other.
        containerView->addSubview(view);
    }

    ui::View& card = *containerView;
    // The time sits under the taller of the two names (and the score), and no lower.
    const std::shared_ptr<ui::LayoutConstraint> underNames =
        timeLabel->topAnchor().constraintEqualTo(teamALabel->bottomAnchor(), 12);
    // A weak wish that the three required minimum distances below can override. It pulls the time
    // up to 12 points under team A, and they push it down where needed. If team A's name is 20
    // points tall and team B's is 40, the wish asks for 32 points below the names' top, but team
    // B's minimum makes it 52. Without the wish nothing would hold the time up against its minimum
    // distances.
    underNames->setPriority(250);
    // The score is centred and the names hang on its two sides, so a wider score moves them
    // outwards until they meet the 16-point margins. On a card 343 points wide, each side takes 16
    // + 100 + 8 = 124 points, which leaves 95 for the score. Its vertical centre follows team A
    // alone, so a second line in team B does not move it. From top to bottom the heights of round,
    // team A and time are joined by 12-point gaps.
    ui::LayoutConstraint::activate({
        underNames,
        card.topAnchor().constraintEqualTo(content.topAnchor(), 6),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -6),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        roundLabel->topAnchor().constraintEqualTo(card.topAnchor(), 12),
        roundLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        liveBadge->topAnchor().constraintEqualTo(card.topAnchor(), 10),
        liveBadge->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        liveBadge->widthAnchor().constraintEqualToConstant(50),
        liveBadge->heightAnchor().constraintEqualToConstant(18),
        teamALabel->topAnchor().constraintEqualTo(roundLabel->bottomAnchor(), 12),
        teamALabel->trailingAnchor().constraintEqualTo(scoreLabel->leadingAnchor(), -8),
        teamALabel->widthAnchor().constraintEqualToConstant(100),
        teamALabel->leadingAnchor().constraintGreaterThanOrEqualTo(card.leadingAnchor(), 16),
        scoreLabel->centerXAnchor().constraintEqualTo(card.centerXAnchor()),
        scoreLabel->centerYAnchor().constraintEqualTo(teamALabel->centerYAnchor()),
        teamBLabel->topAnchor().constraintEqualTo(teamALabel->topAnchor()),
        teamBLabel->leadingAnchor().constraintEqualTo(scoreLabel->trailingAnchor(), 8),
        teamBLabel->widthAnchor().constraintEqualToConstant(100),
        teamBLabel->trailingAnchor().constraintLessThanOrEqualTo(card.trailingAnchor(), -16),
        statusDot->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        statusDot->centerYAnchor().constraintEqualTo(timeLabel->centerYAnchor()),
        statusDot->widthAnchor().constraintEqualToConstant(8),
        statusDot->heightAnchor().constraintEqualToConstant(8),
        timeLabel->topAnchor().constraintGreaterThanOrEqualTo(teamALabel->bottomAnchor(), 12),
        timeLabel->topAnchor().constraintGreaterThanOrEqualTo(teamBLabel->bottomAnchor(), 12),
        timeLabel->topAnchor().constraintGreaterThanOrEqualTo(scoreLabel->bottomAnchor(), 12),
        timeLabel->leadingAnchor().constraintEqualTo(statusDot->trailingAnchor(), 6),
        timeLabel->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -12),
    });
}

void MatchCell::configure(const Match& match) {
    teamALabel->setText(match.teamA);
    teamBLabel->setText(match.teamB);
    // Scores of 2 and none give "2 : -".
    scoreLabel->setText(match.scoreText());
    roundLabel->setText(match.roundText());
    timeLabel->setText(match.startTime);
    // The dot marks the time's line: with no time it would stand alone.
    statusDot->setHidden(match.startTime.empty());
    // Both tests compare the same status text, so at most one of them holds. Each branch sets the
    // dot, the badge and the score colour; a branch that left one out would keep the look of the
    // match a reused cell showed before.
    if (match.isLive()) {
        statusDot->setBackgroundColor(AppColors::danger());
        liveBadge->setHidden(false);
        scoreLabel->setTextColor(AppColors::danger());
    } else if (match.isFinished()) {
        statusDot->setBackgroundColor(AppColors::success());
        liveBadge->setHidden(true);
        scoreLabel->setTextColor(AppColors::textPrimary());
    } else {
        // Takes any status other than the two exact texts, an empty one included.
        statusDot->setBackgroundColor(AppColors::textTertiary());
        liveBadge->setHidden(true);
        scoreLabel->setTextColor(AppColors::textSecondary());
    }
}

} // namespace TournamentSchedule
