/*
 * Builds the notification screen from a header bar, a table and two placeholders, and passes taps
 * on to the view model, which owns the rows. Layout comes first, then the bindings, then the first
 * load, so everything that reacts to an answer is in place before one can arrive. The table
 * callbacks read the view model's list anew at each call and keep no copy of it. Both ways of
 * marking send an asynchronous request and hold a guard until it answers: the disabled button for
 * all rows, a set of ids for single ones.
 */
#include "Views/Notification/NotificationsViewController.h"

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/NotificationsViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Notification/SystemNotificationTableViewCell.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using Notifications::SystemNotificationTableViewCell;

// Only creates the views. Wiring that needs a weak or shared pointer to this controller waits for
// viewDidLoad, because no shared_ptr owns the object while its constructor runs.
NotificationsViewController::NotificationsViewController()
    : viewModel(std::make_unique<NotificationsViewModel>()),
      headerView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      markAllButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

// Defined here and not in the header, where NotificationsViewModel is only forward-declared: the
// unique_ptr needs the complete type to delete it.
NotificationsViewController::~NotificationsViewController() = default;

void NotificationsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupBindings();
    viewModel->loadNotifications(false);
}

// ---- Layout ------------------------------------------------------------------------------------

void NotificationsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("消息通知");
    // The header must be in the view before the table is laid out, since the table's top is
    // constrained to the header's bottom; the placeholders in turn are placed over the table.
    setupHeader();
    setupTableView();
    setupPlaceholders();
}

void NotificationsViewController::setupHeader() {
    ui::View& root = *view();
    root.addSubview(headerView);
    headerView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(8);
        make.leading.equalToSuperview().offset(8);
        make.trailing.equalToSuperview().offset(-8);
        make.height.equalTo(48);
    });

    markAllButton->setTitle("全部标记为已读");
    markAllButton->setImage(ui::Image::systemName("checkmark.circle.fill"));
    markAllButton->setTintColor(AppColors::cyberCyan());
    markAllButton->setTitleColor(AppColors::cyberCyan());
    headerView->addSubview(markAllButton);
    markAllButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview();
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The controller owns the button, so the button is given only a weak pointer back; a strong
    // one would keep both alive for good.
    markAllButton->addTarget(
        weakSelf, [this](ui::Control&) { markAllAsRead(); }, ui::ControlEvent::TouchUpInside);
}

void NotificationsViewController::setupTableView() {
    // shared_from_this throws unless a shared_ptr already owns the controller. The cast back to
    // this class is needed to reach the data source and delegate interfaces, which the base
    // controller type does not offer.
    auto self = std::static_pointer_cast<NotificationsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // cellForRowAt casts the dequeued cell statically to this class, so the identifier and the
    // class registered under it must change together.
    tableView->registerClass<SystemNotificationTableViewCell>(SystemNotificationTableViewCell::reuseIdentifier);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Rows as tall as their card: a title, two lines of content and the time do not fit in 100 pt.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    // Only a guess for rows not yet measured; the real height comes from the constraints inside
    // the cell.
    tableView->setEstimatedRowHeight(100);

    ui::View& root = *view();
    root.addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // The header starts 8 below the safe area and is 48 tall, so with this gap the table
        // starts 64 points below the safe area's top.
        make.top.equalTo(headerView->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom);
    });
}

// In the list's place, which a list without rows leaves: nothing yet, or a load that failed, in
// the failure's own words (the network, a session to sign in again), with a retry.
void NotificationsViewController::setupPlaceholders() {
    emptyStateView->configure(ui::Image::systemName("bell.fill"), EmptyStateStrings::noNotifications);
    emptyStateView->setHidden(true);
    errorView->configure();
    errorView->setHidden(true);
    PlaceholderStack::centreOver(*view(), *tableView, {emptyStateView, errorView});
}

// ---- View model --------------------------------------------------------------------------------

void NotificationsViewController::setupBindings() {
    // rowCount reads the same list as numberOfRowsInSection, so the choice between rows and
    // placeholder agrees with what the table shows. Pulling passes true to loadNotifications,
    // where the first load passes false.
    list.attach(
        *this, tableView, refreshControl,
        {.rowCount = [this] { return viewModel->notifications.size(); },
         .refresh = [this] { viewModel->loadNotifications(true); }},
        {.emptyView = emptyStateView, .errorView = errorView, .errorSaysWhy = true, .readAgainWhenShown = true});
    list.bind(*viewModel);
}

// ---- Actions -----------------------------------------------------------------------------------

void NotificationsViewController::markAllAsRead() {
    // One mark at a time: the button waits for the answer.
    markAllButton->setEnabled(false);
    // The button comes back on success and on failure alike, so a failed mark can be tried again;
    // only a success is announced here.
    viewModel->markAllAsRead(whileAlive(*this, [this](bool success) {
        markAllButton->setEnabled(true);
        if (success) Toast::showSuccess("已标记全部为已读", *view());
    }));
}

// ---- Table -------------------------------------------------------------------------------------

int NotificationsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->notifications.size());
}

std::shared_ptr<ui::TableViewCell> NotificationsViewController::cellForRowAt(ui::TableView& table,
                                                                             ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<SystemNotificationTableViewCell>(
        table.dequeueReusableCell(SystemNotificationTableViewCell::reuseIdentifier, indexPath));
    // A row the list does not hold gives null, and the cell is returned without being configured,
    // because the table still needs one. A notification without a type gets the icon for "system".
    if (const NotificationItem* item = ListBinding::row(viewModel->notifications, indexPath.row))
        cell->configure(*item, NotificationsViewModel::typeIcon(item->type.value_or("system")));
    return cell;
}

void NotificationsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    const NotificationItem* row = ListBinding::row(viewModel->notifications, indexPath.row);
    if (!row) return;
    // Copied out of the list, because a successful mark takes the row off it and a pointer into
    // the list would then dangle.
    const NotificationItem item = *row;
    // isRead is tested first, so a read item's id never enters the set, where no answer would come
    // to erase it. For an unread item with id 7, the first tap inserts 7 and goes on; a second tap
    // before the answer finds 7 there and stops.
    if (item.isRead || !marking.insert(item.id).second) return;
    // The id is erased whatever the result, so a card whose mark failed can be tapped again.
    viewModel->markAsRead(item, whileAlive(*this, [this, id = item.id](bool) { marking.erase(id); }));
}
