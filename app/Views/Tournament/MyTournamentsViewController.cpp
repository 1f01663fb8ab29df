/*
 * Shows the user's tournaments in a table under three filters and opens the detail of the one
 * tapped. Loading starts when the view has loaded, on later appearances, on a change of filter and
 * through the list binding's refresh, and all of these go through loadTournaments, which reads the
 * filter from the segmented control at that moment. The reply ends in show or showFailure, which
 * change the tournaments vector first and then tell the list binding. The table's methods answer
 * from that same vector, so it and the table have to be kept in step.
 */
#include "Views/Tournament/MyTournamentsViewController.h"

#include <array>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/MyTournamentCell.h"
#include "Views/Tournament/TournamentDetailViewController.h"
#include "Views/Tournament/TournamentStyle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

using MyTournaments::MyTournament;
using MyTournaments::MyTournamentCell;

namespace {

// The filter word of each segment, in segment order.
constexpr std::array<const char*, 3> filters = {"all", "ongoing", "finished"};

} // namespace

// Just creates the parts; wiring them up waits for viewDidLoad, because setupViews needs
// shared_from_this, which does not work inside a constructor.
MyTournamentsViewController::MyTournamentsViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"全部", "进行中", "已结束"})),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

MyTournamentsViewController::~MyTournamentsViewController() = default;

// The views come first: loadTournaments reads the selected segment, and its reply goes to the list
// binding that setupViews attaches.
void MyTournamentsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadTournaments();
}

void MyTournamentsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Back from a tournament's detail, where the user may have signed a team up, the list is read
    // again; the rows shown stay until the answer.
    if (hasAppeared) loadTournaments();
    // Set after the test above, so the first appearance does not repeat the request that
    // viewDidLoad has already sent.
    hasAppeared = true;
}

void MyTournamentsViewController::setupViews() {
    setTitle("我的赛事");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    // The first segment, "全部", goes with the first filter word, "all". The titles in the
    // constructor and the filters array are matched by position alone, so a change to one needs
    // the same change to the other.
    segmentedControl->setSelectedSegmentIndex(0);
    TournamentStyle::styleSegments(*segmentedControl);
    // The controller owns the control, so the target is given as a weak pointer; a strong one
    // would close a cycle and keep both alive.
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { filterChanged(); }, ui::ControlEvent::ValueChanged);

    // Throws if no shared_ptr owns the controller. The table gets weak pointers for the same
    // reason as the control above: the controller owns it.
    auto self = std::static_pointer_cast<MyTournamentsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorColor(AppColors::divider());
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(90);
    // Has to happen before the first dequeue, and cellForRowAt relies on this identifier giving a
    // MyTournamentCell.
    tableView->registerClass<MyTournamentCell>(MyTournamentCell::reuseIdentifier);

    emptyStateView->configure(ui::Image::systemName("trophy"), "暂无赛事", std::string("快去报名参加赛事吧"));
    // The binding is given no rows, just a way to count them and a way to load them again. Its
    // refresh therefore asks for whichever filter is selected when it runs.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return tournaments.size(); }, .refresh = [this] { loadTournaments(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .failureToast = false, .errorSaysWhy = true});

    // The empty and error views are added after the table and so lie above it.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(segmentedControl), std::static_pointer_cast<ui::View>(tableView),
          std::static_pointer_cast<ui::View>(emptyStateView), std::static_pointer_cast<ui::View>(errorView)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(part);
    }
    // The filters keep clear of the safe area at the top, while the table runs to the bottom edge
    // of the screen. The empty and error views share one place in the middle, at 0.8 of the width:
    // 312 points on a view 390 wide.
    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        emptyStateView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
        errorView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        errorView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        errorView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
    });
}

// ---- Loading -----------------------------------------------------------------------------------

// The rows shown stay while the request runs.
void MyTournamentsViewController::loadTournaments() {
    // The index is checked before it is used, as a segmented control reports a negative one when
    // nothing is selected: 1 gives "ongoing", -1 falls back to "all".
    const int segment = segmentedControl->selectedSegmentIndex();
    const char* filter = filters[segment >= 0 && segment < static_cast<int>(filters.size()) ? segment : 0];
    // The handler is wrapped twice. After a quick change from "进行中" to "已结束", load.begin has made
    // the first request's reply stale and it is dropped; whileAlive covers a reply that comes once
    // the controller is gone, which matters because the handler captures a bare this.
    NetworkService::request<std::vector<MyTournament>>(
        "/tournaments/my", "GET", Params{{"filter", filter}}, listOf(MyTournaments::readMyTournament),
        whileAlive(*this, load.begin([this](Result<std::vector<MyTournament>>&& result) {
            if (result) show(std::move(*result));
            else showFailure(result.error());
        })));
}

// The rows must be in place before list.loaded, since the binding counts them through rowCount,
// which reads this vector.
void MyTournamentsViewController::show(std::vector<MyTournament> loaded) {
    tournaments = std::move(loaded);
    list.loaded();
}

// No rows are left to ask for: the table is emptied before it hides.
void MyTournamentsViewController::showFailure(const NetworkError& error) {
    tournaments.clear();
    // Follows the clear, so that when the table asks for its row count again the answer is 0.
    list.reload();
    list.failed(error);
}

// ---- Table -------------------------------------------------------------------------------------

int MyTournamentsViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The section is ignored, as the rows form a single list.
    return static_cast<int>(tournaments.size());
}

std::shared_ptr<ui::TableViewCell> MyTournamentsViewController::cellForRowAt(ui::TableView& table,
                                                                             ui::IndexPath indexPath) {
    // The cast is unchecked and rests on the class registered in setupViews under this identifier.
    auto cell = std::static_pointer_cast<MyTournamentCell>(
        table.dequeueReusableCell(MyTournamentCell::reuseIdentifier, indexPath));
    // An index with no row behind it gives null; the cell is then returned as dequeued, since the
    // table still needs one.
    if (const MyTournament* tournament = ListBinding::row(tournaments, indexPath.row)) cell->configure(*tournament);
    return cell;
}

void MyTournamentsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Done before the checks, so the highlight goes away even when no screen is opened.
    table.deselectRow(indexPath, true);
    const MyTournament* tournament = ListBinding::row(tournaments, indexPath.row);
    ui::NavigationController* navigation = navigationController();
    // Without a row or a navigation controller the tap does nothing more. The detail screen is
    // handed the id alone, not the entry from this list.
    if (tournament && navigation)
        navigation->pushViewController(std::make_shared<TournamentDetailViewController>(tournament->id), true);
}

// ---- Actions -----------------------------------------------------------------------------------

void MyTournamentsViewController::filterChanged() { loadTournaments(); }
