#include "Views/Match/TeamMatchViewController.h"

#include <array>
#include <string>
#include <utility>

#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

namespace {

struct GameFilter {
    const char* title;
    const char* value;
};

constexpr std::array<GameFilter, 5> gameFilters = {{
    {"全部", "all"},
    {"王者荣耀", "honor"},
    {"英雄联盟", "lol"},
    {"DOTA2", "dota2"},
    {"绝地求生", "pubg"},
}};

std::vector<std::string> gameTitles() {
    std::vector<std::string> titles;
    for (const GameFilter& filter : gameFilters) titles.emplace_back(filter.title);
    return titles;
}

} // namespace

TeamMatchViewController::TeamMatchViewController()
    : gameSelector(std::make_shared<ui::SegmentedControl>(gameTitles())),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      refreshControl(std::make_shared<ui::RefreshControl>()) {
    gameSelector->setSelectedSegmentIndex(0);
}

TeamMatchViewController::~TeamMatchViewController() = default;

void TeamMatchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadTeams();
}

void TeamMatchViewController::setupViews() {
    setTitle("战队匹配");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    gameSelector->addTarget(
        weak_from_this(), [this](ui::Control&) { gameChanged(); }, ui::ControlEvent::ValueChanged);
    gameSelector->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(gameSelector);

    auto self = std::static_pointer_cast<TeamMatchViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);
    ui::LayoutConstraint::activate({
        gameSelector->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        gameSelector->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        gameSelector->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(gameSelector->bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // A failed pull keeps the rows shown and says why in a toast; a list without rows says there
    // are none, or why the load failed with a retry. Shown again, the game chosen is read again
    // quietly.
    placeholders.install(root, *tableView, "person.3", "暂无招募中的战队");
    ListBindingOptions options = placeholders.options();
    options.failureToast = true;
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return teams.size(); }, .refresh = [this] { refreshData(); }}, options);
}

// The game chosen now; a later load drops this one's reply. The rows shown stay until the reply
// replaces them, and a failure keeps them.
void TeamMatchViewController::loadTeams() {
    const int selected = gameSelector->selectedSegmentIndex();
    const char* game =
        gameFilters[selected >= 0 && selected < static_cast<int>(gameFilters.size()) ? selected : 0].value;
    NetworkService::request<std::vector<TeamMatch::MatchTeam>>(
        "/team/match", "GET", Params{{"game", game}}, listOf(TeamMatch::readMatchTeam),
        list.read([this](std::vector<TeamMatch::MatchTeam> loaded) { teams = std::move(loaded); }));
}

// The rows of the game left go at once: none passes for the new game's.
void TeamMatchViewController::gameChanged() {
    teams.clear();
    list.showUnanswered();
    loadTeams();
}

void TeamMatchViewController::refreshData() { loadTeams(); }

// ---- List --------------------------------------------------------------------------------------

int TeamMatchViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(teams.size()); }

std::shared_ptr<ui::TableViewCell> TeamMatchViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "MatchTeamCell");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    if (const TeamMatch::MatchTeam* team = ListBinding::row(teams, indexPath.row)) {
        cell->textLabel()->setText(team->name);
        cell->detailTextLabel()->setText(team->detailText());
        // A long game name wraps rather than cutting off the figures after it.
        cell->detailTextLabel()->setNumberOfLines(0);
    }
    return cell;
}

void TeamMatchViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    if (const TeamMatch::MatchTeam* team = ListBinding::row(teams, indexPath.row))
        Toast::showInfo("「" + team->name + "」队伍详情开发中", *view());
}
