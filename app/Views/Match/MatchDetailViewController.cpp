/*
 * Shows one match as a scrolling page with a header card over an event timeline. Loading the view
 * builds the layout, attaches the load binding and then requests the match; a decoded reply is
 * stored in `match`, from which the labels are filled and the table is reloaded. The table's row
 * methods read that same stored match, so it has to be in place before a reload. Retry and showing
 * the page again go through the same request.
 */
#include "Views/Match/MatchDetailViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Services/Network/NetworkError.h"
#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Match/MatchCentreText.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableViewCell.h"

MatchDetailViewController::MatchDetailViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      headerView(std::make_shared<ui::View>()),
      teamALabel(std::make_shared<ui::Label>()),
      teamBLabel(std::make_shared<ui::Label>()),
      scoreLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()),
      startTimeLabel(std::make_shared<ui::Label>()),
      matchEventsTable(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)) {
    // Built in the body because members are initialised in the order they are declared, and
    // `contentStack` is declared before `headerView` and `matchEventsTable`. In the initialiser
    // list it would receive pointers that are not set yet.
    contentStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{headerView, matchEventsTable});
}

MatchDetailViewController::~MatchDetailViewController() = default;

void MatchDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Comes before the request: it attaches `load`, whose `read` wraps the reply, and creates the
    // error view a failed read needs.
    setupViews();
    loadMatch();
}

void MatchDetailViewController::setupViews() {
    setTitle("赛事详情");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // The stack holds the card and the timeline in one column with 16 points on each side,
    // starting below the safe area rather than under the navigation bar.
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentStack,
                    {.top = 16, .left = 16, .bottom = 16, .right = 16});
    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(16);

    setupHeader();

    // The timeline keeps its 300 points and scrolls within them, so every event can be reached.
    auto self = std::static_pointer_cast<MatchDetailViewController>(shared_from_this());
    // The table gets weak pointers, so it does not keep the controller that owns it alive.
    // `shared_from_this` needs a shared pointer to hold the controller already, which is not so in
    // the constructor.
    matchEventsTable->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    matchEventsTable->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // A scrolling list has no height of its own to offer the stack, so a fixed one is set; without
    // it the timeline could collapse inside the scrolling page.
    matchEventsTable->heightAnchor().constraintEqualToConstant(eventsHeight)->setActive(true);

    // A match that could not be read: why, and a retry, in the page's place.
    errorView = std::make_shared<ErrorView>();
    errorView->useSystemColours();
    // The error view takes the page's place; its retry brings the page back and reads again.
    // Shown again, the match is read again quietly: its score and status move on.
    load.attach(*this, {.reload = [this] { loadMatch(); }, .hasContent = [this] { return match.has_value(); }},
                {.errorView = errorView,
                 .content = {scrollView},
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    // The error view is put on `root` and not inside `scrollView`: the scroll view is the content
    // that gives way to it, and would take the error view along when hidden.
    PlaceholderStack::centreOver(root, root, {errorView});
}

// The score row 20 points inside the card, the status column 12 below it and 16 above the foot.
void MatchDetailViewController::setupHeader() {
    headerView->setBackgroundColor(ui::Color::systemGray5());
    headerView->layer().setCornerRadius(12);

    // Long team names wrap onto a second line and then give way; the score keeps its place in the
    // middle, drawn smaller rather than cut when its figures are long.
    for (ui::Label* team : {teamALabel.get(), teamBLabel.get()}) {
        team->setFont(ui::Font::boldSystemFont(18));
        team->setTextAlignment(ui::TextAlignment::Center);
        team->setNumberOfLines(2);
        team->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
        // Below the 760 of the score, so in a row too narrow for all three labels the names are
        // squeezed first.
        team->setContentCompressionResistancePriority(700, ui::LayoutAxis::Horizontal);
    }
    scoreLabel->setFont(ui::Font::boldSystemFont(32));
    scoreLabel->setTextAlignment(ui::TextAlignment::Center);
    scoreLabel->setAdjustsFontSizeToFitWidth(true);
    // At 32 points the smallest size is 9.6; figures that do not fit even then are cut.
    scoreLabel->setMinimumScaleFactor(0.3);
    scoreLabel->setContentCompressionResistancePriority(760, ui::LayoutAxis::Horizontal);
    for (ui::Label* line : {statusLabel.get(), startTimeLabel.get()}) {
        line->setFont(ui::Font::systemFont(14));
        line->setTextColor(ui::Color::secondaryLabel());
        line->setTextAlignment(ui::TextAlignment::Center);
    }

    // The order of the labels is the order on screen: team A left, the score in the middle, team B
    // right, matching the "A : B" order of the score text.
    auto scoreRow =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{teamALabel, scoreLabel, teamBLabel});
    scoreRow->setAxis(ui::LayoutAxis::Horizontal);
    scoreRow->setDistribution(ui::StackView::Distribution::EqualSpacing);
    scoreRow->setAlignment(ui::StackView::Alignment::Center);
    auto statusColumn =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{statusLabel, startTimeLabel});
    statusColumn->setAxis(ui::LayoutAxis::Vertical);
    statusColumn->setSpacing(4);
    statusColumn->setAlignment(ui::StackView::Alignment::Center);
    // Both stacks are placed by the constraints below, so their autoresizing masks must not add
    // constraints of their own. They also have to be in the card before those are activated, since
    // constraints need a common ancestor.
    for (const auto& stack : {scoreRow, statusColumn}) {
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        headerView->addSubview(stack);
    }
    // The chain from the card's top through both stacks to its foot gives the card its height;
    // take out one vertical link and the height is undefined. Equal team widths keep the score
    // centred whatever the names' lengths. In a card 358 points wide the row is 318, so the score
    // gets at most 159, and the names at most 79.5 each when it takes all of that.
    ui::LayoutConstraint::activate({
        scoreRow->topAnchor().constraintEqualTo(headerView->topAnchor(), 20),
        scoreRow->leadingAnchor().constraintEqualTo(headerView->leadingAnchor(), 20),
        scoreRow->trailingAnchor().constraintEqualTo(headerView->trailingAnchor(), -20),
        teamALabel->widthAnchor().constraintEqualTo(teamBLabel->widthAnchor()),
        scoreLabel->widthAnchor().constraintLessThanOrEqualTo(scoreRow->widthAnchor(), 0.5),
        statusColumn->topAnchor().constraintEqualTo(scoreRow->bottomAnchor(), 12),
        statusColumn->leadingAnchor().constraintEqualTo(headerView->leadingAnchor(), 20),
        statusColumn->trailingAnchor().constraintEqualTo(headerView->trailingAnchor(), -20),
        statusColumn->bottomAnchor().constraintEqualTo(headerView->bottomAnchor(), -16),
    });
}

// A failure says why in the page's place, with a retry; after the page has shown, it keeps it.
void MatchDetailViewController::loadMatch() {
    // `matchId` is read at each call, so it must be set before the view loads; left at its
    // default, the request goes to "/match/0".
    NetworkService::request<MatchDetail::MatchDetail>("/match/" + std::to_string(matchId), "GET", std::nullopt,
                                                      MatchDetail::readMatchDetail,
                                                      load.read([this](MatchDetail::MatchDetail detail) {
                                                          // Stored before `configure` runs, because the reload
                                                          // there leads to row methods that look at `match`
                                                          // and not at the argument.
                                                          match = std::move(detail);
                                                          configure(*match);
                                                      }));
}

// Overwrites each label and reloads the whole table, so calling it again with a newer reply leaves
// nothing of the earlier one on the page.
void MatchDetailViewController::configure(const MatchDetail::MatchDetail& detail) {
    teamALabel->setText(detail.teamAName);
    teamBLabel->setText(detail.teamBName);
    scoreLabel->setText(detail.scoreText());
    statusLabel->setText(MatchCentre::statusText(detail.status));
    startTimeLabel->setText(detail.startTime);
    matchEventsTable->reloadData();
}

// ---- Timeline ----------------------------------------------------------------------------------

int MatchDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The table has its data source before the first reply arrives, so no match yet has to mean no
    // rows.
    return match ? static_cast<int>(match->events.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> MatchDetailViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "EventCell");
    if (!match) return cell;
    // The row is looked up through a pointer that may be null, in which case the cell stays blank.
    // The pointer leads into `match->events` and must not be kept, since the next reply replaces
    // that vector.
    if (const MatchDetail::MatchEvent* event = ListBinding::row(match->events, indexPath.row)) {
        cell->textLabel()->setText(event->titleText());
        cell->detailTextLabel()->setText(event->description);
    }
    return cell;
}
