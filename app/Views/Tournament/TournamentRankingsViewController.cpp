/*
 * Fetches one tournament's team rankings and shows them as table rows, each opening its team. The
 * request starts once the views are built and again on a return to the screen; its reply goes to
 * `show`, which sorts and stores the teams, or to `showFailure`, which drops them. `rankings` is
 * the one store behind the row count, the cells and the taps, so it is changed first and the list
 * told afterwards. `tournamentId` is read when the request path is built.
 */
#include "Views/Tournament/TournamentRankingsViewController.h"

#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Tournament.h"
#include "Services/NetworkService.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/RankCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

using TournamentRankings::RankCell;
using TournamentRankings::TeamRank;

TournamentRankingsViewController::TournamentRankingsViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

TournamentRankingsViewController::~TournamentRankingsViewController() = default;

void TournamentRankingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    // Comes after setupViews, which attaches `list`: the reply reports to it.
    loadRankings();
}

void TournamentRankingsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Back from a team's page, the rankings are read again: the captain's tools rename teams.
    if (hasAppeared) loadRankings();
    // Set after the check, so the first appearance, which follows the load in viewDidLoad, sends
    // no second request.
    hasAppeared = true;
}

void TournamentRankingsViewController::setupViews() {
    setTitle("赛事排行");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    // shared_from_this needs a controller already held by a shared_ptr, so this can't move to the
    // constructor. The table gets weak pointers because the controller owns it: strong ones would
    // form a cycle.
    auto self = std::static_pointer_cast<TournamentRankingsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorColor(AppColors::divider());
    tableView->setRowHeight(RankCell::rowHeight);
    // Must name the class that cellForRowAt casts to, under the same identifier.
    tableView->registerClass<RankCell>(RankCell::reuseIdentifier);
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    emptyStateView->configure(ui::Image::systemName("trophy"), "暂无排行", std::string("比赛开始后将显示排名"));
    PlaceholderStack::centreOver(root, root, {emptyStateView, errorView});
    // The row count is a callback, so it is read from `rankings` as they stand when asked for.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return rankings.size(); }, .refresh = [this] { loadRankings(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .failureToast = false, .errorSaysWhy = true});

    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

// ---- Loading -----------------------------------------------------------------------------------

// An empty list shows its placeholder; a failure says what went wrong, with a retry.
void TournamentRankingsViewController::loadRankings() {
    // For tournament 7 the path is "/tournaments/7/rankings". The callback holds a bare `this`,
    // hence whileAlive around it; `load.begin` lets a later load supersede this one.
    NetworkService::request<std::vector<TeamRank>>(
        "/tournaments/" + std::to_string(tournamentId) + "/rankings", "GET", std::nullopt,
        listOf(TournamentRankings::readTeamRank),
        whileAlive(*this, load.begin([this](Result<std::vector<TeamRank>>&& result) {
            if (result) show(std::move(*result));
            else showFailure(result.error());
        })));
}

// Taken by value, so the teams can be sorted in place and moved on. Sorting comes before storing
// because a row's index is its index in `rankings`.
void TournamentRankingsViewController::show(std::vector<TeamRank> loaded) {
    TournamentRankings::sortByPlace(loaded);
    rankings = std::move(loaded);
    list.loaded();
}

// No rows are left to ask for: the table is emptied before it hides.
void TournamentRankingsViewController::showFailure(const NetworkError& error) {
    rankings.clear();
    list.reload();
    list.failed(error);
}

// ---- Table -------------------------------------------------------------------------------------

int TournamentRankingsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(rankings.size());
}

std::shared_ptr<ui::TableViewCell> TournamentRankingsViewController::cellForRowAt(ui::TableView& table,
                                                                                  ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<RankCell>(table.dequeueReusableCell(RankCell::reuseIdentifier, indexPath));
    // The lookup may give null; the table still gets its cell, only without a team set on it.
    if (const TeamRank* team = ListBinding::row(rankings, indexPath.row)) cell->configure(*team);
    return cell;
}

double TournamentRankingsViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return RankCell::rowHeight; }

void TournamentRankingsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselected at once, so the row isn't still marked when the player comes back.
    table.deselectRow(indexPath, true);
    const TeamRank* team = ListBinding::row(rankings, indexPath.row);
    ui::NavigationController* navigation = navigationController();
    if (team && navigation) navigation->pushViewController(Screens::makeTeamDetail(team->teamId), true);
}
