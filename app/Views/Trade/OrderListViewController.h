#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class TradeOrderViewModel;

namespace ui {
class Button;
class RefreshControl;
class ScrollView;
class StackView;
} // namespace ui

// "我的订单": the first page of the user's mall orders under six status tabs, one card per order
// with the actions its status allows; a card opens the order's detail. Each load replaces the
// rows, and the reply of a load that a later one replaced is dropped. Shown again (back from an
// order's detail, where it may have been paid or cancelled), the tab is read again quietly. An
// action already out for an order ignores further taps on that order, so one tap pays once.
class OrderListViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    OrderListViewController();
    ~OrderListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    struct StatusTab {
        std::string title;
        std::optional<int64_t> value;
    };

    void setupUI();
    void setupViewModel();
    void loadData();
    void refreshData();
    void statusTapped(int tag);
    void payOrder(int64_t orderId);
    void cancelOrder(int64_t orderId);
    void applyRefund(int64_t orderId);
    // Shows `message` and loads the tab again once an action succeeded.
    void finishAction(bool succeeded, const char* message);

    std::unique_ptr<TradeOrderViewModel> viewModel;
    std::optional<int64_t> currentStatus;
    std::vector<StatusTab> statuses;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::ScrollView> statusScrollView;
    std::shared_ptr<ui::StackView> statusStackView;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    ListBinding list;
};
