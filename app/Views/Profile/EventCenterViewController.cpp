/*
 * Shows a filtered list of events and lets the user join one or open its page. The view model owns
 * the events, and its callbacks, set in setupViewModel, drive the table, the empty hint, the
 * loading overlay and the toasts. The table's row count, its cells, taps and the empty hint are
 * all answered from visibleEvents, which filters by the selected segment, so they agree as long as
 * a change of segment or events is followed by reloadData. viewDidLoad builds the views, then sets
 * the callbacks, and only then starts the first load.
 */
#include "Views/Profile/EventCenterViewController.h"

#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/EventCenterViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Profile/EventDetailViewController.h"
#include "Views/Profile/ProfileEventCell.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

namespace {

// The values are the indexes of the segmented control, so their order must match the titles given
// to it in the constructor. Moving a title without its value would show the wrong events under it.
enum EventSegment { allEvents = 0, ongoingEvents = 1, upcomingEvents = 2, endedEvents = 3 };

// The default branch serves allEvents and any index outside the enum, so an unexpected selection
// shows the whole list rather than nothing.
bool showsInSegment(const EventItem& event, int segment) {
    switch (segment) {
    case ongoingEvents: return event.eventStatus() == EventStatus::ongoing;
    case upcomingEvents: return event.eventStatus() == EventStatus::upcoming;
    case endedEvents: return event.eventStatus() == EventStatus::ended;
    default: return true;
    }
}

} // namespace

// Only creates the parts. Work that needs the view or a shared pointer to this controller waits
// for viewDidLoad, since shared_from_this cannot be used before a shared_ptr owns the object.
EventCenterViewController::EventCenterViewController()
    : viewModel(std::make_unique<EventCenterViewModel>()),
      segmentedControl(
          std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"全部", "进行中", "即将开始", "已结束"})),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()) {}

// Defined here because the header only declares EventCenterViewModel, and destroying the
// unique_ptr needs the complete type.
EventCenterViewController::~EventCenterViewController() = default;

// The callbacks must be in place before loadEvents, or an answer given during the call would reach
// nobody.
void EventCenterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    viewModel->loadEvents();
}

void EventCenterViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("活动中心");
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    // Selects a segment before the first reload, so the filter has an index to read.
    segmentedControl->setSelectedSegmentIndex(allEvents);
    segmentedControl->setBackgroundColor(AppColors::darkSurface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::cyberCyan(),
                                         .selectedText = AppColors::deepSpaceBlack(),
                                         .font = ui::Font::systemFont(14),
                                         .selectedFont = ui::Font::systemFont(14, ui::FontWeight::Semibold)});
    // The control belongs to this controller, so it gets a weak pointer: a shared one would make
    // the two keep each other alive. The lambdas hold a plain `this`.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);

    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // cellForRowAt casts what it dequeues to this class without a check, so the class registered
    // under the identifier and the cast there must change together.
    tableView->registerClass<EventCenter::ProfileEventCell>(EventCenter::ProfileEventCell::reuseIdentifier);
    // The cast reaches the derived class, which alone converts to the data source and delegate
    // interfaces. Both are handed over as weak pointers, for the same reason as the targets.
    auto self = std::static_pointer_cast<EventCenterViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    refreshControl->setTintColor(AppColors::cyberCyan());
    refreshControl->addTarget(
        weakSelf, [this](ui::Control&) { refreshData(); }, ui::ControlEvent::ValueChanged);
    tableView->setRefreshControl(refreshControl);

    // The casts give both entries one type, which the braced list needs. Both views must be in
    // root before constraints tie them to it.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(segmentedControl), std::static_pointer_cast<ui::View>(tableView)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(part);
    }
    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 12),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 12),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    emptyStateView->configure(ui::Image::systemName("calendar"), EmptyStateStrings::noActivities,
                              std::string("下拉刷新试试"));
    // Starts hidden so that the hint does not show before an answer has come; updateEmptyState
    // decides from then on.
    emptyStateView->setHidden(true);
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView});
}

void EventCenterViewController::setupViewModel() {
    // The lambdas use a plain `this`, and the view model may call them late, so each is wrapped in
    // whileAlive.
    viewModel->onLoading = whileAlive(*this, [this](bool loading) {
        if (loading) {
            LoadingView::show(*view());
            return;
        }
        LoadingView::hide(*view());
        refreshControl->endRefreshing();
    });
    viewModel->onSuccess = whileAlive(*this, [this] { Toast::showSuccess("操作成功", *view()); });
    // A failure leaves the rows as they are. It still ends the pull, or the spinner would go on
    // turning above the list.
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) {
        Toast::showError(error.localizedDescription(), *view());
        refreshControl->endRefreshing();
    });
    // The view model reports a pull only through its update, so the update ends it.
    viewModel->onUpdate = whileAlive(*this, [this] {
        // The reload and the hint go together, since both depend on what visibleEvents returns
        // now.
        tableView->reloadData();
        updateEmptyState();
        refreshControl->endRefreshing();
    });
}

// No load is needed: the view model holds the events of all segments, and only the filter changes.
void EventCenterViewController::segmentChanged() {
    tableView->reloadData();
    updateEmptyState();
}

void EventCenterViewController::updateEmptyState() { emptyStateView->setHidden(!visibleEvents().empty()); }

// The control's spinner is not stopped here; the callbacks in setupViewModel do that when the view
// model answers.
void EventCenterViewController::refreshData() { viewModel->loadEvents(true); }

// Builds a new vector of copies on each call, so references into it last only as long as the
// caller's local. With the states ongoing, ended, upcoming, ongoing and the second segment
// selected, it returns the first and fourth events, and row 1 is the fourth event, not the second.
std::vector<EventItem> EventCenterViewController::visibleEvents() const {
    std::vector<EventItem> visible;
    for (const EventItem& event : viewModel->events)
        if (showsInSegment(event, segmentedControl->selectedSegmentIndex())) visible.push_back(event);
    return visible;
}

// ---- Table ---------------------------------------------------------------------------------------

int EventCenterViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(visibleEvents().size());
}

std::shared_ptr<ui::TableViewCell> EventCenterViewController::cellForRowAt(ui::TableView& table,
                                                                           ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<EventCenter::ProfileEventCell>(
        table.dequeueReusableCell(EventCenter::ProfileEventCell::reuseIdentifier, indexPath));
    const std::vector<EventItem> visible = visibleEvents();
    // The list is filtered afresh here, so a row the table counted earlier may no longer exist.
    // The sign is tested first, because a negative row cast to size_t would become a huge number.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= visible.size()) {
        // A reused cell may still carry the join action of the event it showed before; clearing it
        // keeps that event from being joined from this row.
        cell->onJoin = nullptr;
        return cell;
    }
    const EventItem& event = visible[static_cast<std::size_t>(indexPath.row)];
    cell->configure(event);
    // The id is copied into the lambda because `event` refers into a local vector that is gone by
    // the time of a tap. The answer may come later still, so the inner callback has a whileAlive
    // of its own.
    cell->onJoin = whileAlive(*this, [this, eventId = event.id] {
        viewModel->participateEvent(eventId, whileAlive(*this, [this](bool joined) {
                                        if (joined) Toast::showSuccess("报名成功！", *view());
                                    }));
    });
    return cell;
}

// Room for a two-line title, the type, a two-line description, the state and the dates inside the
// card: 200 left the dates hanging below it when the title took two lines.
double EventCenterViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return 212; }

void EventCenterViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Comes before the range check, so the highlight fades even when no page is opened.
    table.deselectRow(indexPath, true);
    const std::vector<EventItem> visible = visibleEvents();
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= visible.size()) return;
    // The page takes the event by value and keeps its own copy, so a later reload of this list
    // does not touch it.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(
            std::make_shared<EventDetailViewController>(visible[static_cast<std::size_t>(indexPath.row)]), true);
}
