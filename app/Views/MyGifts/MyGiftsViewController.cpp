/*
 * Loads the user's whole gift list into gifts and shows the part whose status equals the selected
 * segment's index. viewDidLoad builds the views, attaches list to them and only then loads,
 * because loadData gets its request callback from list. The row count and the cells both come from
 * shownGifts, so there is no filtered copy to keep in step. Switching segment sends no request; it
 * has list show the state that giftsLoaded and loadFailure describe. A copy runs from the cell's
 * onCopyCode to copyCode.
 */
#include "Views/MyGifts/MyGiftsViewController.h"

#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Services/Endpoints/EngagementEndpoints.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/MyGifts/MyGiftCell.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/system/Pasteboard.h"

// The order of the titles carries meaning: their indexes 0, 1 and 2 are compared with gift.status.
// The empty and error views are made later, in setupEmptyState.
MyGiftsViewController::MyGiftsViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"未使用", "已使用", "已过期"})),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()) {}

MyGiftsViewController::~MyGiftsViewController() = default;

void MyGiftsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadData();
}

// The order counts: the table's top is constrained to the segmented control, and setupEmptyState
// hands the finished table to list.
void MyGiftsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("我的礼包");
    setupSegmentedControl();
    setupTableView();
    setupEmptyState();
}

void MyGiftsViewController::setupSegmentedControl() {
    ui::View& root = *view();
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->setBackgroundColor(AppColors::surface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
    // weak_from_this yields a live pointer only once a shared_ptr owns the page, so this cannot
    // move into the constructor. The control gets a weak pointer because the page owns the
    // control.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    root.addSubview(segmentedControl);
    segmentedControl->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(36);
    });
}

void MyGiftsViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setRowHeight(MyGifts::MyGiftCell::rowHeight);
    tableView->registerClass<MyGifts::MyGiftCell>(MyGifts::MyGiftCell::reuseIdentifier);
    // shared_from_this gives a pointer to the base controller; the cast down is needed before it
    // can convert to the data source and delegate, which are separate base classes.
    auto self = std::static_pointer_cast<MyGiftsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    refreshControl->setTintColor(AppColors::primary());
    root.addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(segmentedControl->snp().bottom).offset(16);
        make.leading.trailing.bottom.equalToSuperview();
    });
}

// Both placeholders are added after the table, so they lie over it.
void MyGiftsViewController::setupEmptyState() {
    ui::View& root = *view();
    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("bag"), "暂无礼包", "快去领取礼包吧");
    emptyStateView->setHidden(true);
    root.addSubview(emptyStateView);
    emptyStateView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.width.equalToSuperview().multipliedBy(0.8);
    });
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    root.addSubview(errorView);
    errorView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.width.equalToSuperview().multipliedBy(0.8);
    });
    // The overlay covers a load, a pull shows its own, and a failure says why; the retry and the
    // pull load again, and so does showing the screen again, quietly.
    list.attach(
        *this, tableView, refreshControl,
        {.rowCount = [this] { return shownGifts().size(); }, .refresh = [this] { refreshData(); }},
        {.emptyView = emptyStateView, .errorView = errorView, .loadingOverlay = true, .readAgainWhenShown = true});
}

void MyGiftsViewController::segmentChanged() { filterGifts(); }

void MyGiftsViewController::refreshData() { loadData(); }

// A failure keeps the codes loaded before; a later load supersedes one still out.
void MyGiftsViewController::loadData() {
    // The two handlers only record the outcome in the members; neither touches the table.
    NetworkService::getMyGifts(list.read(
        ScreenReads::pageChannel,
        [this](std::vector<MyGiftItem> loaded) {
            // A successful load replaces the whole list, even by an empty one, and clears the
            // earlier failure so that filterGifts stops reporting it.
            gifts = std::move(loaded);
            giftsLoaded = true;
            loadFailure.reset();
        },
        [this](const NetworkError& error) {
            // Once codes have been loaded, a failed refresh is not recorded here, so switching
            // segment still shows the old codes and not an error.
            if (!giftsLoaded) loadFailure = error;
        }));
}

// With index 1 selected, only gifts of status 1 are kept. Each call builds a fresh copy, and a
// gift whose status matches no segment's index is not shown.
std::vector<MyGiftItem> MyGiftsViewController::shownGifts() const {
    const int64_t status = segmentedControl->selectedSegmentIndex();
    std::vector<MyGiftItem> shown;
    for (const MyGiftItem& gift : gifts)
        if (gift.status == status) shown.push_back(gift);
    return shown;
}

// The segment's codes of what was loaded: an empty segment of a list loaded is empty; while no list
// has come, it waits for the load, or says why none could be had.
void MyGiftsViewController::filterGifts() {
    // Either condition means that a load has answered. After a success loadFailure is empty and
    // null is passed; after a failed first load the stored error's address is passed.
    if (giftsLoaded || loadFailure) list.showAnswered(loadFailure ? &*loadFailure : nullptr);
    else list.showUnanswered();
}

void MyGiftsViewController::copyCode(const std::string& code) {
    ui::Pasteboard::general().setString(code);
    Toast::showSuccess("礼包码已复制", *view());
}

// ---- Table ---------------------------------------------------------------------------------------

int MyGiftsViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(shownGifts().size()); }

std::shared_ptr<ui::TableViewCell> MyGiftsViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<MyGifts::MyGiftCell>(
        table.dequeueReusableCell(MyGifts::MyGiftCell::reuseIdentifier, indexPath));
    // Filtered again here, so the row is checked against the codes as they are now and not against
    // a count given to the table earlier.
    const std::vector<MyGiftItem> shown = shownGifts();
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= shown.size()) {
        // A row outside the list gets a cell that is not configured; a reused cell could still
        // carry the former row's action, so that is cleared.
        cell->onCopyCode = nullptr;
        return cell;
    }
    cell->configure(shown[static_cast<std::size_t>(indexPath.row)]);
    // The lambda captures a bare this, hence the whileAlive wrapper around it.
    cell->onCopyCode = whileAlive(*this, [this](const std::string& code) { copyCode(code); });
    return cell;
}

double MyGiftsViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return MyGifts::MyGiftCell::rowHeight; }

// A row opens nothing, so the selection is only taken back.
void MyGiftsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
}
