#pragma once

#include <memory>
#include <vector>

#include "Models/MessageModels.h"
#include "ViewModels/MessagesViewModel.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The Messages tab: the user's conversations ("消息") and notifications ("通知") in one list,
// loaded when the screen opens, on every switch of segment and on a pull; a list without rows says
// it is empty, or why it could not be read (the network, a session to sign in again). A conversation opens its
// chat; a notification is marked read on the view model's copy only; the bar button opens the
// friend requests.
class MessagesViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    MessagesViewController();
    ~MessagesViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupNavigationBar();
    void setupTableView();
    void setupPlaceholders();
    void showEmptyText();
    void setupBindings();
    void loadData();
    void loadConversations();
    void refreshData();
    void segmentChanged();
    void friendRequestsTapped();
    bool showsNotifications() const { return currentSegment == 1; }
    // What the shown segment's list last brought, and its failure if it failed.
    const MessagesViewModel::ListAnswer& shownAnswer() const;
    const NetworkError* shownFailure() const;

    std::unique_ptr<MessagesViewModel> viewModel;
    std::vector<NotificationItem> notifications;
    std::vector<ConversationItem> conversations;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    int currentSegment = 0;
    // The view model's reply counts when each list was last taken.
    int conversationRepliesTaken = 0;
    int notificationRepliesTaken = 0;
};
