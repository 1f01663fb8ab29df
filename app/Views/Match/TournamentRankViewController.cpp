#include "Views/Match/TournamentRankViewController.h"

#include <string>
#include <utility>

#include "Navigation/Screens/Tournament.h"
#include "Services/NetworkService.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/TableViewCell.h"

TournamentRankViewController::TournamentRankViewController(int64_t tournamentId)
    : tournamentId(tournamentId), tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain))
{
}

TournamentRankViewController::~TournamentRankViewController() = default;

void TournamentRankViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setupViews();
    loadStandings();
}

void TournamentRankViewController::setupViews()
{
    setTitle("战队排行");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    auto self = std::static_pointer_cast<TournamentRankViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    placeholders.install(root, *tableView, "list.number", "暂无排行");
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return teams.size(); }, .refresh = [this] { loadStandings(); }},
                placeholders.options());
}

// Read once; the rows keep the order sent.
void TournamentRankViewController::loadStandings()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    NetworkService::request<std::vector<TournamentRank::TeamRankItem>>(
        "/tournament/" + std::to_string(tournamentId) + "/rank", "GET", std::nullopt,
        listOf(TournamentRank::readTeamRankItem),
        [weakSelf, this](Result<std::vector<TournamentRank::TeamRankItem>>&& result) {
            core::DispatchQueue::main().async([weakSelf, this, result = std::move(result)]() mutable {
                if (!weakSelf.lock())
                    return;
                if (!result) {
                    placeholders.failed(result.error());
                    list.failed(result.error());
                    return;
                }
                teams = std::move(*result);
                list.loaded();
            });
        });
}

// ---- List --------------------------------------------------------------------------------------

int TournamentRankViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(teams.size());
}

std::shared_ptr<ui::TableViewCell> TournamentRankViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath)
{
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "RankCell");
    if (const TournamentRank::TeamRankItem* team = ListBinding::row(teams, indexPath.row)) {
        cell->textLabel()->setText(team->titleText());
        cell->detailTextLabel()->setText(team->detailText());
        // Long figures wrap onto another line rather than being cut: a cut figure reads as another.
        cell->detailTextLabel()->setNumberOfLines(0);
    }
    return cell;
}

void TournamentRankViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath)
{
    table.deselectRow(indexPath, true);
    const TournamentRank::TeamRankItem* team = ListBinding::row(teams, indexPath.row);
    if (ui::NavigationController* navigation = navigationController(); team && navigation)
        navigation->pushViewController(Screens::makeTeamDetail(team->teamId), true);
}
