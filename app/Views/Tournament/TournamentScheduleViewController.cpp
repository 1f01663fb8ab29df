#include "Views/Tournament/TournamentScheduleViewController.h"

#include <array>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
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
    setupViews();
    loadSchedule();
}

void TournamentScheduleViewController::setupViews() {
    setTitle("赛程安排");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->setBackgroundColor(AppColors::surface());
    // The deep brand blue: white titles read on it.
    applySegmentLook(*segmentedControl, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { roundChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);

    auto self = std::static_pointer_cast<TournamentScheduleViewController>(shared_from_this());
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorColor(AppColors::divider());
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
    // failed one what went wrong and a retry of the round selected.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return matches.size(); }, .refresh = [this] { loadSchedule(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .failureToast = false, .errorSaysWhy = true});
}

void TournamentScheduleViewController::roundChanged() { loadSchedule(); }

// The round selected now, for the tournament set now. The cards shown stay until the reply.
void TournamentScheduleViewController::loadSchedule() {
    const std::optional<PageTicket> ticket = paging.begin(PageLoad::refresh);
    if (!ticket) return;
    const int selected = segmentedControl->selectedSegmentIndex();
    const ScheduleRound& round =
        scheduleRounds[selected >= 0 && selected < static_cast<int>(scheduleRounds.size()) ? selected : 0];
    const std::string endpoint = "/tournaments/" + std::to_string(tournamentId) + "/matches?round=" + round.value;
    NetworkService::request<std::vector<TournamentSchedule::Match>>(
        endpoint, "GET", std::nullopt, listOf(TournamentSchedule::readMatch),
        whileAlive(*this, [this, ticket = *ticket](Result<std::vector<TournamentSchedule::Match>>&& result) {
            if (!paging.accept(ticket)) return;
            if (!result) {
                // The table is reloaded first, so it is never asked for a card the failure
                // took away.
                matches.clear();
                list.reload();
                list.failed(result.error());
                return;
            }
            paging.arrived(ticket, std::move(*result), false);
            list.loaded();
        }));
}

// ---- List --------------------------------------------------------------------------------------

int TournamentScheduleViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(matches.size());
}

std::shared_ptr<ui::TableViewCell> TournamentScheduleViewController::cellForRowAt(ui::TableView& table,
                                                                                  ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell(TournamentSchedule::MatchCell::reuseIdentifier, indexPath);
    auto* card = dynamic_cast<TournamentSchedule::MatchCell*>(cell.get());
    if (const TournamentSchedule::Match* match = ListBinding::row(matches, indexPath.row); card && match)
        card->configure(*match);
    return cell;
}

void TournamentScheduleViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    const TournamentSchedule::Match* match = ListBinding::row(matches, indexPath.row);
    if (!match) return;
    if (match->isLive()) {
        if (ui::NavigationController* navigation = navigationController()) {
            auto viewer = std::make_shared<WatchMatchViewController>();
            viewer->matchId = match->id;
            navigation->pushViewController(viewer, true);
        }
    } else if (match->isFinished()) {
        Toast::showInfo("比赛已结束", *view());
    } else {
        Toast::showInfo("比赛尚未开始", *view());
    }
}
