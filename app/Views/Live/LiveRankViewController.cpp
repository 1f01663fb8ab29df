/*
 * Shows one of three live rankings as a plain list, chosen by a segmented control. Changing the
 * segment stores the matching type, empties the rows and loads again; the first load, the retry
 * and the refresh use the same loadRank, which builds its path from the stored type. A reply
 * passes through the list binding, is sorted by place and replaces rankItems, from which the
 * table's rows are drawn.
 */
#include "Views/Live/LiveRankViewController.h"

#include <cmath>

#include "Services/NetworkService.h"
#include "Utils/RankOrder.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace LiveRank {

Decoded<RankItem> readRankItem(JsonObjectReader& r) {
    RankItem item;
    r.required("rank", item.rank);
    r.required("user_id", item.userId);
    r.required("username", item.username);
    r.optional("avatar", item.avatar);
    r.required("score", item.score);
    r.required("live_count", item.liveCount);
    return r.finish(std::move(item));
}

// The score is cut toward zero, not rounded: a score of 1234.9 with 5 streams reads "分数: 1234 ·
// 直播: 5场".
std::string figuresLine(const RankItem& item) {
    return "分数: " + std::to_string(static_cast<long long>(std::trunc(item.score))) +
           " · 直播: " + std::to_string(item.liveCount) + "场";
}

namespace {

constexpr const char* rankCellIdentifier = "RankCell";
// The ranking each segment asks for, in segment order.
constexpr const char* rankTypes[] = {"popularity", "revenue", "gift"};

} // namespace
} // namespace LiveRank

using LiveRank::RankItem;

// The titles must keep the order and number of rankTypes, because segmentChanged uses the
// segment's index to look up the type.
LiveRankViewController::LiveRankViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"人气榜", "收益榜", "礼物榜"})),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      errorView(std::make_shared<ErrorView>()) {}

LiveRankViewController::~LiveRankViewController() = default;

void LiveRankViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadRank();
}

void LiveRankViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播排行");
    root.setBackgroundColor(ui::Color::systemBackground());
    // Set before the handler is added, so this first selection does not run segmentChanged;
    // viewDidLoad starts the first load itself.
    segmentedControl->setSelectedSegmentIndex(0);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    auto self = std::static_pointer_cast<LiveRankViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);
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

    // A ranking that could not be had says why in the list's place; its retry asks for it again.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *tableView, {errorView});
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return rankItems.size(); }, .refresh = [this] { loadRank(); }},
                {.errorView = errorView, .failureToast = false, .errorSaysWhy = true, .readAgainWhenShown = true});
}

void LiveRankViewController::segmentChanged() {
    const int index = segmentedControl->selectedSegmentIndex();
    // The control can report a negative index when no segment is selected. Only 0 to 2 match an
    // entry of rankTypes; for anything else the current ranking and its rows stay.
    if (index < 0 || index >= static_cast<int>(std::size(LiveRank::rankTypes))) return;
    currentRankType = LiveRank::rankTypes[index];
    // The rows of the ranking left never stand under the one chosen, not even while it loads.
    rankItems.clear();
    list.showUnanswered();
    // Comes after currentRankType is set, since loadRank puts the type into the request path
    // straight away.
    loadRank();
}

void LiveRankViewController::loadRank() {
    NetworkService::request<std::vector<RankItem>>(
        "/live/rank?type=" + currentRankType, "GET", std::nullopt, listOf(LiveRank::readRankItem),
        // Only the latest ranking asked for shows: a reply for one since left, or asked for again,
        // is dropped.
        list.read([this](std::vector<RankItem> ranking) {
            // Sorting before the rows are stored makes the list follow the places printed in it,
            // whatever order the reply came in.
            RankOrder::sortByPlace(ranking, [](const RankItem& item) { return RankOrder::place(item.rank); });
            rankItems = std::move(ranking);
        }));
}

int LiveRankViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(rankItems.size()); }

std::shared_ptr<ui::TableViewCell> LiveRankViewController::cellForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    // A new cell is built on each call instead of being dequeued, so no class has to be registered
    // and no text of another row can linger. A row outside rankItems gets this cell back blank.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, LiveRank::rankCellIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= rankItems.size()) return cell;
    const RankItem& item = rankItems[row];
    // A place below 1 is the server's way of saying "not placed": the name stands alone.
    const std::string name = RankOrder::nameText(item.username);
    // Rank 3 with the name "user1" reads "3. user1"; rank 0 reads "user1". The number shown is the
    // item's own rank, not its row, so equal places repeat and gaps stay visible.
    cell->textLabel()->setText(RankOrder::place(item.rank) ? std::to_string(item.rank) + ". " + name : name);
    cell->detailTextLabel()->setText(LiveRank::figuresLine(item));
    return cell;
}
