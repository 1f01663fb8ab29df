/*
 * Draws one of the user's tournaments as a card whose height follows its texts. The parts and
 * constraints are set up once in the constructor, and configure fills them for whichever
 * tournament the table gives the cell. The status word passes through stateOf, which returns the
 * word to show together with its colour, so the dot and the word cannot disagree.
 */
#include "Views/Tournament/MyTournamentCell.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Models/TournamentPhase.h"
#include "Views/Tournament/MyTournament.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace MyTournaments {

namespace {

// The colour is held by reference, not copied: what it refers to has to outlive the State that
// stateOf returns.
struct State {
    std::string text;
    const ui::Color& color;
};

// In the state's own words: running in green, over in grey, and a state still to come, or one of
// no known word (shown as it came), in the warning colour.
State stateOf(const std::string& status) {
    // The default branch takes whatever is neither ongoing nor ended, so a phase added later would
    // show in the warning colour without the compiler pointing to this switch.
    switch (tournamentPhase(status)) {
    case TournamentPhase::ongoing: return {tournamentPhaseText(status), AppColors::success()};
    case TournamentPhase::ended: return {tournamentPhaseText(status), AppColors::textTertiary()};
    default: return {tournamentPhaseText(status), AppColors::warning()};
    }
}

} // namespace

MyTournamentCell::MyTournamentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      titleLabel(std::make_shared<ui::Label>()),
      teamLabel(std::make_shared<ui::Label>()),
      dateLabel(std::make_shared<ui::Label>()),
      statusDot(std::make_shared<ui::View>()),
      statusLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

MyTournamentCell::~MyTournamentCell() = default;

// Sets what is the same for all tournaments. The colours of the dot and the state word are left
// out, as they depend on the status and come from configure.
void MyTournamentCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());

    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerView);

    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    // A title may take one line or two, so cards differ in height; text beyond the second line
    // ends in an ellipsis.
    titleLabel->setNumberOfLines(2);
    titleLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    teamLabel->setFont(ui::Font::systemFont(13, ui::FontWeight::Medium));
    teamLabel->setTextColor(AppColors::accentGold());
    teamLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    statusLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    // Half of the dot's 8-point side, which makes it round.
    statusDot->layer().setCornerRadius(4);
    dateLabel->setFont(ui::Font::systemFont(12));
    dateLabel->setTextColor(AppColors::textTertiary());
    dateLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);

    // The casts bring labels and the plain view to one element type for the loop. Each part joins
    // the card here, before the constraints that tie it to its neighbours are activated.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(titleLabel), std::static_pointer_cast<ui::View>(teamLabel),
          std::static_pointer_cast<ui::View>(statusLabel), statusDot, std::static_pointer_cast<ui::View>(dateLabel)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerView->addSubview(part);
    }
    // The state keeps its whole word; the team name gives way to it.
    statusLabel->setContentCompressionResistancePriority(760, ui::LayoutAxis::Horizontal);
    // Hugging works in the other direction: with room to spare, the label stays as wide as its
    // word and does not stretch towards the team.
    statusLabel->setContentHuggingPriority(760, ui::LayoutAxis::Horizontal);
    // From the card's top to its bottom the title, team and date form an unbroken chain, and this
    // is what gives a row of automatic height its size: 14, 6, 8 and 14 points between them, with
    // 4 more outside the card at each end, make 50 plus the heights of the texts. Take one link
    // out and the height is no longer determined. The state word sits on the team's line at the
    // right, while its dot sits on the date's line at the left, so the date starts 16 + 8 + 6 = 30
    // points into the card.
    ui::LayoutConstraint::activate({
        containerView->topAnchor().constraintEqualTo(content.topAnchor(), 4),
        containerView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -4),
        containerView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        containerView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        titleLabel->topAnchor().constraintEqualTo(containerView->topAnchor(), 14),
        titleLabel->leadingAnchor().constraintEqualTo(containerView->leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(containerView->trailingAnchor(), -16),
        teamLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 6),
        teamLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        teamLabel->trailingAnchor().constraintLessThanOrEqualTo(statusLabel->leadingAnchor(), -8),
        statusLabel->centerYAnchor().constraintEqualTo(teamLabel->centerYAnchor()),
        statusLabel->trailingAnchor().constraintEqualTo(containerView->trailingAnchor(), -16),
        statusDot->leadingAnchor().constraintEqualTo(containerView->leadingAnchor(), 16),
        statusDot->centerYAnchor().constraintEqualTo(dateLabel->centerYAnchor()),
        statusDot->widthAnchor().constraintEqualToConstant(8),
        statusDot->heightAnchor().constraintEqualToConstant(8),
        dateLabel->topAnchor().constraintEqualTo(teamLabel->bottomAnchor(), 8),
        dateLabel->leadingAnchor().constraintEqualTo(statusDot->trailingAnchor(), 6),
        dateLabel->trailingAnchor().constraintLessThanOrEqualTo(containerView->trailingAnchor(), -16),
        dateLabel->bottomAnchor().constraintEqualTo(containerView->bottomAnchor(), -14),
    });
}

// Sets every text and both state colours, so a reused cell keeps nothing of the tournament it
// showed before.
void MyTournamentCell::configure(const MyTournament& tournament) {
    titleLabel->setText(tournament.title);
    // The prefix is added here and not stored, so an empty team name leaves "战队: " standing alone;
    // the date below behaves alike.
    teamLabel->setText("战队: " + tournament.teamName);
    dateLabel->setText("加入时间: " + tournament.joinDate);
    // Worked out once and used for the dot and the word alike.
    const State state = stateOf(tournament.status);
    statusDot->setBackgroundColor(state.color);
    statusLabel->setText(state.text);
    statusLabel->setTextColor(state.color);
}

} // namespace MyTournaments
