/*
 * Shows the orders held by the view model in a table and turns taps into view model calls. On load
 * the screen builds the table, ties it to the view model through `list`, and then asks for orders.
 * Rows are read straight from `viewModel->orders`, so there is no second copy to keep in step. A
 * pull, the sheet's refresh action and a cancel that succeeds during a load meet in `loadData`.
 * Callbacks that act on an order later carry their own copy of it, since a reload may replace the
 * vector.
 */
#include "Views/Profile/MyOrdersViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Models/OrderModels.h"
#include "ViewModels/OrdersViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Profile/ProfileOrderTableViewCell.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/PopoverPresentationController.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using MyOrders::ProfileOrderTableViewCell;

MyOrdersViewController::MyOrdersViewController()
    : viewModel(std::make_unique<OrdersViewModel>()),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      errorView(std::make_shared<ErrorView>()) {}

// Defined here because the header only forward-declares `OrdersViewModel`: the `unique_ptr` needs
// the complete type to delete it. `list` is the last member, so it is destroyed before the view
// model and the views it was attached to.
MyOrdersViewController::~MyOrdersViewController() = default;

// Needs no controller state, so it is static and can be called without a screen. The lines are
// joined with "\n" into the one message string of the sheet.
std::string MyOrdersViewController::detailMessage(const OrderItem& order) {
    const core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale("zh_CN"));
    // Turns a time that may be missing into text: an unset payment time gives "-", so the
    // dereference is reached with a value present.
    const auto date = [&](const std::optional<core::Date>& when) {
        return when ? formatter.format(*when) : std::string("-");
    };
    // The status falls back twice: the status text, else the raw `payStatus`, else "未知". With no
    // status text and a `payStatus` of "paid", the line reads "状态: paid".
    return "订单号: " + order.orderNo.value_or("-") + "\n商品: " + order.productName.value_or("-") +
           "\n商品总额: " + MyOrders::goodsTotalText(order) + "\n实付金额: " + MyOrders::paidAmountText(order) +
           "\n状态: " + order.statusText.value_or(order.payStatus.value_or("未知")) +
           "\n支付方式: " + order.payMethod.value_or("-") + "\n下单时间: " + date(order.createdAt) +
           "\n支付时间: " + date(order.payAt) + "\n物流: " + order.shippingInfo.value_or("-") +
           "\n备注: " + order.remark.value_or("—");
}

// The order matters: the table and error view are laid out before `list` is attached to them, and
// the view model is bound before the first load, so that its answer finds a listener.
void MyOrdersViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    viewModel->loadOrders(false);
}

// ---- Layout ------------------------------------------------------------------------------------

void MyOrdersViewController::setupUI() {
    setTitle("我的订单");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    // Rows as tall as their card: at a fixed 140 the creation time fell below the card's edge.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    // With automatic heights the table works from this estimate until a row has been measured.
    tableView->setEstimatedRowHeight(ProfileOrderTableViewCell::estimatedHeight);
    tableView->registerClass<ProfileOrderTableViewCell>(ProfileOrderTableViewCell::reuseIdentifier);
    // `shared_from_this` needs the controller to be owned by a `shared_ptr` already, which rules
    // out doing this in the constructor. The table gets weak pointers, because the controller owns
    // the table and a strong pointer back would keep both alive for good.
    auto self = std::static_pointer_cast<MyOrdersViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
    });
    PlaceholderStack::centreOver(root, *tableView, {errorView});
}

// ---- View model --------------------------------------------------------------------------------

// Every answer ends the pull's spinner, a failed one too: a list of orders reloads, a failure
// shows its message, and in the list's place while no order shows. No overlay: an empty answer
// leaves an empty list. Shown again, the list is read again quietly, its cards staying until the
// answer replaces them.
void MyOrdersViewController::setupViewModel() {
    // The row count is a callback and not a number, so it is read from the current vector when
    // asked for. The pull goes through `loadData`, the same path as the sheet's refresh.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return viewModel->orders.size(); }, .refresh = [this] { loadData(); }},
                {.errorView = errorView, .errorSaysWhy = true, .readAgainWhenShown = true});
    list.bind(*viewModel);
}

// ---- List --------------------------------------------------------------------------------------

int MyOrdersViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->orders.size());
}

// Fills a dequeued cell from the order at the row. The status text comes from the view model, the
// rest from the order itself.
std::shared_ptr<ui::TableViewCell> MyOrdersViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<ProfileOrderTableViewCell>(
        table.dequeueReusableCell(ProfileOrderTableViewCell::reuseIdentifier, indexPath));
    // The row is looked up through a helper that can answer null, in case the table asks for an
    // index the vector no longer has. The table must still be given a cell, so the dequeued one
    // goes back unconfigured.
    const OrderItem* shown = ListBinding::row(viewModel->orders, indexPath.row);
    if (!shown) return cell;
    const OrderItem& order = *shown;
    cell->configure(order, viewModel->statusText(order));
    // Set again on each configuration, since a reused cell would otherwise cancel the order it
    // showed before. `order` is captured by value: the reference points into a vector that a
    // reload may replace before the button is tapped.
    cell->onCancel = whileAlive(*this, [this, order] { cancelOrder(order); });
    return cell;
}

// The highlight is cleared first, so the row does not stay selected behind the sheet; a row
// without an order opens nothing.
void MyOrdersViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    if (const OrderItem* order = ListBinding::row(viewModel->orders, indexPath.row)) presentOrderDetail(*order);
}

// ---- Actions -----------------------------------------------------------------------------------

void MyOrdersViewController::loadData() { viewModel->loadOrders(true); }

// The text is built once, when the sheet opens, so a reload started from it does not change what
// the sheet says. That action loads the whole list, not the one order.
void MyOrdersViewController::presentOrderDetail(const OrderItem& order) {
    auto sheet = ui::AlertController::make("订单详情", detailMessage(order), ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::make("刷新该订单状态", ui::AlertActionStyle::Default,
                                           whileAlive(*this, [this](ui::AlertAction&) { loadData(); })));
    sheet->addAction(ui::AlertAction::make("关闭", ui::AlertActionStyle::Cancel));
    ui::View& root = *view();
    // Shown as a popover, an action sheet needs an anchor. It gets an empty rectangle at the
    // middle of the view, (195, 422) in bounds of 390 by 844, and no permitted arrow direction, so
    // it floats in the centre.
    sheet->popoverPresentationController()->setSourceView(view());
    sheet->popoverPresentationController()->setSourceRect({root.bounds().midX(), root.bounds().midY(), 0, 0});
    sheet->popoverPresentationController()->setPermittedArrowDirections(0);
    present(sheet, true);
}

// Nothing is sent until "确定" is tapped. The action holds a copy of the order, because the list may
// reload while the alert is up.
void MyOrdersViewController::cancelOrder(const OrderItem& order) {
    auto alert = ui::AlertController::make("取消订单", "确定要取消该订单吗?", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::make("确定", ui::AlertActionStyle::Destructive,
                                           whileAlive(*this, [this, order](ui::AlertAction&) {
                                               // The answer comes later still, so it has a guard of
                                               // its own: the controller may be gone by then, and
                                               // `view()` and the view model with it. The toast and
                                               // the reload are for a cancel that succeeded.
                                               viewModel->cancelOrder(order, whileAlive(*this, [this](bool cancelled) {
                                                                          if (!cancelled) return;
                                                                          Toast::showSuccess("订单已取消", *view());
                                                                          // A page read before the cancel would bring the
                                                                          // order back: it is dropped and read again.
                                                                          if (viewModel->isLoadingOrders()) loadData();
                                                                      }));
                                           })));
    present(alert, true);
}
