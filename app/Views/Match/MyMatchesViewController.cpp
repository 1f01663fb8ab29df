#include "Views/Match/MyMatchesViewController.h"

#include <utility>

#include "Services/NetworkService.h"
#include "Views/Match/MatchCentreColors.h"
#include "Views/Match/MatchCentreText.h"
#include "Views/Match/MatchDetailViewController.h"
#include "Views/Match/MatchSpectateViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/TableViewCell.h"

namespace {

// The segments filter by the match states, in their order.
constexpr const auto& matchFilters = MatchCentre::matchStates;

std::vector<std::string> matchFilterTitles() {
    std::vector<std::string> titles;
    for (const MatchCentre::MatchState& filter : matchFilters) titles.emplace_back(filter.title);
    return titles;
}

} // namespace

MyMatchesViewController::MyMatchesViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(matchFilterTitles())),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)) {}

MyMatchesViewController::~MyMatchesViewController() = default;

void MyMatchesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadMatches();
}

void MyMatchesViewController::setupViews() {
    setTitle("我的赛事");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { filterChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);

    auto self = std::static_pointer_cast<MyMatchesViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // Read-only: no pull. Without rows, the list's place says there are none, or why the load
    // failed with a retry of the state chosen. Shown again (back from a match), the state chosen is
    // read again quietly.
    placeholders.install(root, *tableView, "trophy", "暂无赛事");
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return matches.size(); }, .refresh = [this] { loadMatches(); }},
                placeholders.options());
}

// The rows of the state left go at once, so that they never pass for the new one's.
void MyMatchesViewController::filterChanged() {
    const int selected = segmentedControl->selectedSegmentIndex();
    if (selected < 0 || selected >= static_cast<int>(matchFilters.size())) return;
    currentFilter = matchFilters[static_cast<std::size_t>(selected)].value;
    matches.clear();
    list.showUnanswered();
    loadMatches();
}

// The filter is the query of the path itself; a load supersedes the one out, whose reply is then
// dropped. The state's rows shown stay until the reply replaces them, and a failure keeps them.
void MyMatchesViewController::loadMatches() {
    NetworkService::request<std::vector<MyMatches::MyMatch>>(
        "/match/my?filter=" + currentFilter, "GET", std::nullopt, listOf(MyMatches::readMyMatch),
        list.read([this](std::vector<MyMatches::MyMatch> loaded) { matches = std::move(loaded); }));
}

// ---- List --------------------------------------------------------------------------------------

int MyMatchesViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(matches.size()); }

std::shared_ptr<ui::TableViewCell> MyMatchesViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "MatchCell");
    if (const MyMatches::MyMatch* match = ListBinding::row(matches, indexPath.row)) {
        cell->textLabel()->setText(match->titleText());
        // Long team names wrap, so the second team is not cut off whole.
        cell->textLabel()->setNumberOfLines(0);
        cell->detailTextLabel()->setText(match->subtitleText());
        // A long tournament name wraps rather than cutting off the state and the time after it.
        cell->detailTextLabel()->setNumberOfLines(0);
        cell->detailTextLabel()->setTextColor(match->isLive() ? MatchCentre::redText() : ui::Color::secondaryLabel());
    }
    return cell;
}

void MyMatchesViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    const MyMatches::MyMatch* match = ListBinding::row(matches, indexPath.row);
    ui::NavigationController* navigation = navigationController();
    if (!match || !navigation) return;
    if (match->isLive()) {
        auto spectate = std::make_shared<MatchSpectateViewController>();
        spectate->matchId = match->id;
        navigation->pushViewController(spectate, true);
    } else {
        auto detail = std::make_shared<MatchDetailViewController>();
        detail->matchId = match->id;
        navigation->pushViewController(detail, true);
    }
}
