/*
 * Shows a ranking of teams as a table and leaves it to the subclass where the rows come from. Once
 * the view loads, the table is built and tied to the list binding, then the first read starts:
 * fetch gets a reply made by the binding, and a successful answer replaces the rows held here. The
 * table callbacks draw from those rows, and the style given at construction decides the cell
 * layout and whether a tap opens a team.
 */
#include "Views/Match/TeamRankingViewController.h"

#include <utility>

#include "Navigation/Screens/Tournament.h"
#include "Views/Common/FigureFit.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/TableViewCell.h"

TeamRankingViewController::TeamRankingViewController(TeamRanking::Style style)
    : style(std::move(style)),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)) {}

TeamRankingViewController::~TeamRankingViewController() = default;

void TeamRankingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The views come first: loadRankings goes through the list binding, which setupViews attaches.
    setupViews();
    loadRankings();
}

void TeamRankingViewController::setupViews() {
    setTitle(style.title);
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor. The table gets weak pointers because the controller owns the table,
    // and strong ones would keep both alive for good.
    auto self = std::static_pointer_cast<TeamRankingViewController>(shared_from_this());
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
    // The binding gets callbacks and not the rows, so the count is the one at the time it asks,
    // also after rankings has been replaced.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return rankings.size(); }, .refresh = [this] { loadRankings(); }},
                placeholders.options());
}

// The rows come by place; a failure keeps the rows shown.
void TeamRankingViewController::loadRankings() {
    // fetch answers with a Result, while this callback takes plain rows: it handles success, and a
    // failure stays with the binding, so rankings is left as it was. The new rows replace the old
    // ones whole, nothing is appended.
    fetch(list.read([this](Rows rows) { rankings = std::move(rows); }));
}

// ---- List --------------------------------------------------------------------------------------

int TeamRankingViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(rankings.size()); }

std::shared_ptr<ui::TableViewCell> TeamRankingViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(
        style.detailBelow ? ui::TableViewCellStyle::Subtitle : ui::TableViewCellStyle::Value1, "RankCell");
    // A row that rankings does not have gives a null pointer, and the cell is then returned blank.
    if (const TeamRanking::Row* rank = ListBinding::row(rankings, indexPath.row)) {
        cell->textLabel()->setText(rank->title);
        cell->detailTextLabel()->setText(rank->detail);
        if (style.detailBelow) {
            // Long figures wrap onto another line rather than being cut: a cut figure reads as another.
            cell->detailTextLabel()->setNumberOfLines(0);
        } else {
            // Long figures are drawn smaller, whole, then wrap between them, and the team's name
            // gives way first: a cut figure reads as another one.
            fitFigure(*cell->detailTextLabel());
        }
    }
    return cell;
}

void TeamRankingViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Returning before deselectRow is what leaves the row highlighted on a screen that opens no
    // team.
    if (!style.opensTeam) return;
    table.deselectRow(indexPath, true);
    const TeamRanking::Row* team = ListBinding::row(rankings, indexPath.row);
    // Both are needed for a push: the row must still exist, and the controller must sit in a
    // navigation stack.
    if (ui::NavigationController* navigation = navigationController(); team && navigation)
        navigation->pushViewController(Screens::makeTeamDetail(team->teamId), true);
}
