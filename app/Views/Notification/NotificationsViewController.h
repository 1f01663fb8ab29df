#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class NotificationsViewModel;

namespace ui {
class Button;
class RefreshControl;
} // namespace ui

// The system notifications as glass cards under a "mark all read" bar. Tapping an unread card
// marks it read on the server, which takes it off the list; pulling reloads from the first page.
// A list without rows says why in its place: nothing yet, or the failure with a retry. Shown again,
// the list is read again quietly; a list read before a mark answered never undoes it.
class NotificationsViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    NotificationsViewController();
    ~NotificationsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupHeader();
    void setupTableView();
    void setupPlaceholders();
    void setupBindings();
    void markAllAsRead();

    std::unique_ptr<NotificationsViewModel> viewModel;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::Button> markAllButton;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    // Notifications whose read mark is on its way: a second tap sends nothing.
    std::set<int64_t> marking;
};
