#pragma once

#include <memory>
#include <string>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
struct OrderItem;
class OrdersViewModel;

namespace ui {
class RefreshControl;
} // namespace ui

// "我的订单" of the profile: the user's orders, one card each, refreshed on a pull and quietly
// whenever the screen shows again. A list that could not be had says why with a retry in its place.
// An order awaiting payment can be cancelled after a confirmation; a cancel's answer drops a read
// still out (which would bring the order back) and reads again. A tap on a card opens a sheet with
// the order's details and an action that loads the list again. It has its own orders and
// endpoints, apart from the mall's order list. Nothing opens it: it is pushed by whoever makes it.
class MyOrdersViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    MyOrdersViewController();
    ~MyOrdersViewController() override;

    // The detail sheet's ten lines of `order`: number, product, the goods' total (its text as
    // received) and the amount paid (as on the card), each under its own name, the back end's status
    // text, payment method, creation and payment times (zh_CN, "yyyy-MM-dd HH:mm"), shipping and
    // remark, "-" (and "—" for the remark) standing in for what is missing.
    static std::string detailMessage(const OrderItem& order);

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void loadData();
    void presentOrderDetail(const OrderItem& order);
    void cancelOrder(const OrderItem& order);

    std::unique_ptr<OrdersViewModel> viewModel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
};
