#include "Views/Match/MatchRankViewController.h"

#include <string>
#include <utility>

#include "Services/NetworkService.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/TableViewCell.h"

MatchRankViewController::MatchRankViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain))
{
}

MatchRankViewController::~MatchRankViewController() = default;

void MatchRankViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setupViews();
    loadRankings();
}

void MatchRankViewController::setupViews()
{
    setTitle("排行");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    auto self = std::static_pointer_cast<MatchRankViewController>(shared_from_this());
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
                {.rowCount = [this] { return rankings.size(); }, .refresh = [this] { loadRankings(); }},
                placeholders.options());
}

// Read once; the rows keep the order sent.
void MatchRankViewController::loadRankings()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    NetworkService::request<std::vector<MatchRank::TeamRank>>(
        "/match/" + std::to_string(matchId) + "/rank", "GET", std::nullopt, listOf(MatchRank::readTeamRank),
        [weakSelf, this](Result<std::vector<MatchRank::TeamRank>>&& result) {
            core::DispatchQueue::main().async([weakSelf, this, result = std::move(result)]() mutable {
                if (!weakSelf.lock())
                    return;
                if (!result) {
                    placeholders.failed(result.error());
                    list.failed(result.error());
                    return;
                }
                rankings = std::move(*result);
                list.loaded();
            });
        });
}

// ---- List --------------------------------------------------------------------------------------

int MatchRankViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(rankings.size());
}

std::shared_ptr<ui::TableViewCell> MatchRankViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath)
{
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "RankCell");
    if (const MatchRank::TeamRank* rank = ListBinding::row(rankings, indexPath.row)) {
        cell->textLabel()->setText(rank->titleText());
        cell->detailTextLabel()->setText(rank->detailText());
        // Long figures are drawn smaller, whole, and the team's name gives way first: a cut figure
        // reads as another one.
        cell->detailTextLabel()->setAdjustsFontSizeToFitWidth(true);
        cell->detailTextLabel()->setMinimumScaleFactor(0.4);
        cell->detailTextLabel()->setContentCompressionResistancePriority(760, ui::LayoutAxis::Horizontal);
    }
    return cell;
}
