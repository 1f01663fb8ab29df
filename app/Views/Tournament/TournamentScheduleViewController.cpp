/*
 * Shows one round of a tournament's matches at a time as a table of cards, read over the network.
 * The selected segment gives the round value, loadSchedule puts it in the request path, and the
 * reply passes through the list binding, which fills `matches` and `shownRound` together. The
 * table's callbacks then read only `matches`, so every change to it has to be followed by the
 * binding showing the list again. A tap on a card pushes the match viewer or shows a notice,
 * depending on the match's state.
 */
#include "Views/Tournament/TournamentScheduleViewController.h"

#include <array>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/Network/NetworkError.h"
#include "Services/NetworkService.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/ScheduleMatchCell.h"
#include "Views/Tournament/WatchMatchViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace {

struct ScheduleRound {
    const char* title;
    const char* value;
};

// The order here is the order of the segments: one index picks both the title shown and the value
// requested. Index 1, for example, shows "淘汰赛" and asks for "knockout".
constexpr std::array<ScheduleRound, 3> scheduleRounds = {{
    {"小组赛", "group"},
    {"淘汰赛", "knockout"},
    {"决赛", "final"},
}};

std::vector<std::string> scheduleRoundTitles() {
    std::vector<std::string> titles;
    for (const ScheduleRound& round : scheduleRounds) titles.emplace_back(round.title);
    return titles;
}

} // namespace

TournamentScheduleViewController::TournamentScheduleViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(scheduleRoundTitles())),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

TournamentScheduleViewController::~TournamentScheduleViewController() = default;

void TournamentScheduleViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The views come first: loadSchedule reads through the list binding that setupViews attaches,
    // and takes its round from the segment selected there.
    setupViews();
    loadSchedule();
}

void TournamentScheduleViewController::setupViews() {
    setTitle("赛程安排");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    // Selected before the target below is added, so this cannot start a load of its own;
    // viewDidLoad starts the first one.
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->setBackgroundColor(AppColors::surface());
    // The deep brand blue: white titles read on it.
    applySegmentLook(*segmentedControl, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { roundChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);

    // shared_from_this() yields the base controller type, which is neither a data source nor a
    // delegate, so it is cast down once and both interfaces are taken from the result. The table
    // gets weak pointers because this controller owns the table, and strong ones would form a
    // cycle.
    auto self = std::static_pointer_cast<TournamentScheduleViewController>(shared_from_this());
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorColor(AppColors::divider());
    // Registered under the identifier that cellForRowAt dequeues with; the two must stay the same.
    tableView->registerClass<TournamentSchedule::MatchCell>(TournamentSchedule::MatchCell::reuseIdentifier);
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    emptyStateView->configure(ui::Image::systemName("calendar"), "暂无赛程", "该阶段暂无比赛安排");
    PlaceholderStack::centreOver(root, root, {emptyStateView, errorView});

    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // No pull, no overlay, no toast: an empty round shows its placeholder instead of the table, a
    // failed one what went wrong and a retry of the round selected. Shown again (back from the match
    // viewer), the round selected is read again quietly.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return matches.size(); }, .refresh = [this] { loadSchedule(); }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

void TournamentScheduleViewController::roundChanged() { loadSchedule(); }

// An index outside the table falls back to the first round: -1 or 3 gives "group", while 2 gives
// "final". The pointer returned is to a string literal, so it stays valid.
const char* TournamentScheduleViewController::selectedRound() const {
    const int selected = segmentedControl->selectedSegmentIndex();
    return scheduleRounds[selected >= 0 && selected < static_cast<int>(scheduleRounds.size()) ? selected : 0].value;
}

// The round selected now, for the tournament set now; a later load drops this one's reply. The
// cards shown stay until the reply: a round's own cards stay through a failure too, but those of
// another round give way to the failure rather than pass for the round selected.
void TournamentScheduleViewController::loadSchedule() {
    // A copy of the round asked for, kept by the reply's handler: by the time the reply comes,
    // another segment may be selected.
    const std::string round = selectedRound();
    // The cards and their round change in the same step, which is what lets the failure path below
    // compare `shownRound` with the selection.
    auto shown = list.read([this, round](std::vector<TournamentSchedule::Match> loaded) {
        matches = std::move(loaded);
        shownRound = round;
    });
    NetworkService::request<std::vector<TournamentSchedule::Match>>(
        "/tournaments/" + std::to_string(tournamentId) + "/matches?round=" + round, "GET", std::nullopt,
        listOf(TournamentSchedule::readMatch),
        whileAlive(*this,
                   [this, shown = std::move(shown)](Result<std::vector<TournamentSchedule::Match>> result) mutable {
                       // Copied out first, because the result is moved into `shown` on the next
                       // statement and must not be read after that.
                       const std::optional<NetworkError> failure =
                           result ? std::nullopt : std::optional<NetworkError>(result.error());
                       shown(std::move(result));
                       // The failure that answered last (none is out any more) leaves no card of a round left.
                       if (failure && !list.isReading() && !matches.empty() && shownRound != selectedRound()) {
                           // With group cards shown and knockout selected, a failure finds "group"
                           // != "knockout": the cards go, and the failure is shown again now that
                           // the row count is 0. If a reload of group itself fails, the rounds
                           // match and the cards stay.
                           matches.clear();
                           list.showAnswered(&*failure);
                       }
                   }));
}

// ---- List --------------------------------------------------------------------------------------

int TournamentScheduleViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(matches.size());
}

std::shared_ptr<ui::TableViewCell> TournamentScheduleViewController::cellForRowAt(ui::TableView& table,
                                                                                  ui::IndexPath indexPath) {
    // The dequeued cell has the general type, so the cast finds the card. If the cast fails or no
    // match is found for the row, the cell is returned without being configured, since the table
    // still needs one.
    auto cell = table.dequeueReusableCell(TournamentSchedule::MatchCell::reuseIdentifier, indexPath);
    auto* card = dynamic_cast<TournamentSchedule::MatchCell*>(cell.get());
    if (const TournamentSchedule::Match* match = ListBinding::row(matches, indexPath.row); card && match)
        card->configure(*match);
    return cell;
}

void TournamentScheduleViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselected before any branch, so the row does not stay highlighted whether the tap opens the
    // viewer, shows a notice or finds no match.
    table.deselectRow(indexPath, true);
    const TournamentSchedule::Match* match = ListBinding::row(matches, indexPath.row);
    if (!match) return;
    if (match->isLive()) {
        if (ui::NavigationController* navigation = navigationController()) {
            // The viewer requests its match from viewDidLoad using `matchId`, so the id is set
            // before the push.
            auto viewer = std::make_shared<WatchMatchViewController>();
            viewer->matchId = match->id;
            navigation->pushViewController(viewer, true);
        }
    } else if (match->isFinished()) {
        Toast::showInfo("比赛已结束", *view());
    } else {
        // Reached by every match that is neither live nor finished, whatever its state.
        Toast::showInfo("比赛尚未开始", *view());
    }
}
