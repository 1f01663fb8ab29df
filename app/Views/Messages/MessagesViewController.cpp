#include "Views/Messages/MessagesViewController.h"

#include "Constants/EmptyStateStrings.h"
#include "Navigation/Screens/Messages.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/MessagesViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Messages/ChatViewController.h"
#include "Views/Messages/ConversationCell.h"
#include "Views/Messages/MessagesNotificationCell.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using Messages::ConversationCell;
using Messages::MessagesNotificationCell;

MessagesViewController::MessagesViewController()
    : viewModel(std::make_unique<MessagesViewModel>()),
      segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"消息", "通知"})),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

MessagesViewController::~MessagesViewController() = default;

void MessagesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupBindings();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void MessagesViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());
    setTitle("消息");
    setupNavigationBar();

    segmentedControl->setSelectedSegmentIndex(0);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    root.addSubview(segmentedControl);
    segmentedControl->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(8);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });

    setupTableView();
    setupPlaceholders();
}

void MessagesViewController::setupNavigationBar() {
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("person.crop.circle.badge.plus"), ui::BarButtonItem::Style::Plain,
        whileAlive(*this, [this] { friendRequestsTapped(); })));
}

void MessagesViewController::setupTableView() {
    auto self = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->registerClass<ConversationCell>(ConversationCell::reuseIdentifier);
    tableView->registerClass<MessagesNotificationCell>(MessagesNotificationCell::reuseIdentifier);
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(80);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    view()->addSubview(tableView);
    tableView->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.top.equalTo(segmentedControl->snp().bottom).offset(8);
        make.leading.trailing.bottom.equalToSuperview();
    });
}

// In the list's place, which a list without rows leaves: nothing yet in the segment shown, or a
// load that failed, in the failure's own words (the network, a session to sign in again), with a
// retry.
void MessagesViewController::setupPlaceholders() {
    showEmptyText();
    // The tab is drawn in the system's colours, white in the light appearance.
    emptyStateView->useSystemColours();
    errorView->useSystemColours();
    emptyStateView->setHidden(true);
    errorView->configure();
    errorView->setHidden(true);
    PlaceholderStack::centreOver(*view(), *tableView, {emptyStateView, errorView});
}

void MessagesViewController::showEmptyText() {
    if (showsNotifications())
        emptyStateView->configure(ui::Image::systemName("bell.fill"), EmptyStateStrings::noNotifications);
    else emptyStateView->configure(ui::Image::systemName("message"), EmptyStateStrings::noMessages);
}

// ---- View model --------------------------------------------------------------------------------

void MessagesViewController::setupBindings() {
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return showsNotifications() ? notifications.size() : conversations.size(); },
                 .refresh = [this] { refreshData(); },
                 // Each segment's place follows its own list's answer, not the other's.
                 .rowsFailure = [this] { return shownFailure(); },
                 .rowsAnswered = [this] { return shownAnswer().answered; }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .loadingOverlay = true,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    list.bind(*viewModel);
    // One success callback serves both loads: each reply goes to the list it replaced, whichever
    // segment shows now. The notification copy is taken only from a notification reply, so a
    // local read mark shows nowhere until the server's flags come back.
    viewModel->onSuccess = whileAlive(*this, [this] {
        if (viewModel->conversationReplies != conversationRepliesTaken) {
            conversationRepliesTaken = viewModel->conversationReplies;
            conversations = viewModel->conversations;
        }
        if (viewModel->notificationReplies != notificationRepliesTaken) {
            notificationRepliesTaken = viewModel->notificationReplies;
            notifications = viewModel->notifications;
        }
        list.loaded();
    });
    viewModel->onUpdate = nullptr;
}

// ---- Data --------------------------------------------------------------------------------------

void MessagesViewController::loadData() {
    if (showsNotifications()) viewModel->loadNotifications();
    else loadConversations();
}

void MessagesViewController::loadConversations() {
    // The overlay goes up at once; the view model's loading report finds it there.
    list.setLoading(true);
    viewModel->loadConversations();
}

// A pull, the retry, and the quiet read when the tab is shown again (back from a chat or another
// tab): the segment's list stays until its answer replaces it.
void MessagesViewController::refreshData() {
    if (showsNotifications()) viewModel->loadNotifications();
    else viewModel->loadConversations();
    // The conversation list keeps its spinner only until the request is on its way.
    if (!showsNotifications()) refreshControl->endRefreshing();
}

void MessagesViewController::segmentChanged() {
    currentSegment = segmentedControl->selectedSegmentIndex();
    showEmptyText();
    // What the segment's list last brought shows until its fresh load answers.
    if (shownAnswer().answered) list.showAnswered(shownFailure());
    else list.showUnanswered();
    loadData();
}

const MessagesViewModel::ListAnswer& MessagesViewController::shownAnswer() const {
    return showsNotifications() ? viewModel->notificationsAnswer : viewModel->conversationsAnswer;
}

const NetworkError* MessagesViewController::shownFailure() const {
    const std::optional<NetworkError>& failure = shownAnswer().failure;
    return failure ? &*failure : nullptr;
}

void MessagesViewController::friendRequestsTapped() {
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(Screens::makeFriendRequests(), true);
}

// ---- Table -------------------------------------------------------------------------------------

int MessagesViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(showsNotifications() ? notifications.size() : conversations.size());
}

std::shared_ptr<ui::TableViewCell> MessagesViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    if (showsNotifications()) {
        auto cell = std::static_pointer_cast<MessagesNotificationCell>(
            table.dequeueReusableCell(MessagesNotificationCell::reuseIdentifier, indexPath));
        if (const NotificationItem* notification = ListBinding::row(notifications, indexPath.row))
            cell->configure(*notification);
        return cell;
    }
    auto cell = std::static_pointer_cast<ConversationCell>(
        table.dequeueReusableCell(ConversationCell::reuseIdentifier, indexPath));
    if (const ConversationItem* conversation = ListBinding::row(conversations, indexPath.row))
        cell->configure(*conversation);
    return cell;
}

void MessagesViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    if (showsNotifications()) {
        if (const NotificationItem* notification = ListBinding::row(notifications, indexPath.row))
            viewModel->markAsRead(notification->id);
        return;
    }
    const ConversationItem* conversation = ListBinding::row(conversations, indexPath.row);
    if (!conversation) return;
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(
            std::make_shared<ChatViewController>(conversation->id, conversation->partnerName.value_or("用户")), true);
}
