#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class CartViewModel;
class EmptyStateView;
class ErrorView;

namespace ui {
class Button;
class Label;
class RefreshControl;
} // namespace ui

// The user's cart: one row per line with a quantity stepper and a delete button, a bar with the
// total of the selected lines and "去结算(n)", and "购物车空空" when the cart is empty
// (a load that failed on an empty cart shows the error placeholder and its retry instead). The
// selection circles show the lines the server marks selected, which are the lines the order
// confirmation orders: a tap on a circle changes nothing. A quantity change is sent at once and,
// when it fails, the line shows its quantity before it and the cart is loaded again, quietly, so
// the rows match the server.
class CartViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    CartViewController();
    ~CartViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupBottomBar();
    void setupViewModel();
    void loadData();
    void refreshData();
    void updateBottomBar();
    void updateEmptyState();
    void toggleSelectAll();
    void checkout();
    void changeQuantity(int64_t itemId, int quantity);
    void removeItem(int64_t itemId);

    std::unique_ptr<CartViewModel> viewModel;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::Button> selectAllButton;
    std::shared_ptr<ui::Label> totalLabel;
    std::shared_ptr<ui::Label> totalAmountLabel;
    std::shared_ptr<ui::Button> checkoutButton;
    // Lines whose removal is out: another tap on their delete button is ignored.
    std::set<int64_t> removingItemIds;
    // The load out is the read after a refused change: its failure says nothing, so that the
    // refusal's words stay on screen, and the lines keep what they show.
    bool quietLoad = false;
};
