/*
 * Shows one order as a table of four sections and offers payment in a bar below it. The view model
 * holds the order: a load fills it, its success and error callbacks drive the load binding, the
 * table and the bar, and the table callbacks read the order afresh whenever they are asked. A flag
 * beside the model records whether the order on show comes from a finished load, and the bar needs
 * both that flag and an unpaid status. A successful payment feeds back into the same load path, so
 * the new status comes from a fresh read and not from a local edit.
 */
#include "Views/Trade/OrderDetailViewController.h"

#include "Constants/AppColors.h"
#include "Models/OrderStatus.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/TradeOrderViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Trade/OrderDetailCells.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/Anchors.h"

using namespace OrderDetail;

// Only stores the id and builds the views. The wiring waits for viewDidLoad, because
// shared_from_this needs an owning shared_ptr, and there is none yet during construction.
OrderDetailViewController::OrderDetailViewController(int64_t orderId)
    : orderId(orderId),
      viewModel(std::make_unique<TradeOrderViewModel>()),
      tableView(std::make_shared<ui::TableView>(ui::TableView::Style::Grouped)),
      bottomBar(Trade::makeBottomBar()),
      payButton(Trade::makeFilledButton("立即付款", 15, 22)) {}

// Defined here, where TradeOrderViewModel is a complete type: the header only forward-declares it,
// and the unique_ptr needs the full type to delete it.
OrderDetailViewController::~OrderDetailViewController() = default;

// The order matters: the load binding is attached in setupUI, the callbacks that use it are set
// next, and the first load starts last so that its answer finds both in place.
void OrderDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

void OrderDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("订单详情");
}

void OrderDetailViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<TradeOrderDetailStatusCell>(TradeOrderDetailStatusCell::reuseIdentifier);
    tableView->registerClass<TradeOrderDetailAddressCell>(TradeOrderDetailAddressCell::reuseIdentifier);
    tableView->registerClass<TradeOrderDetailProductCell>(TradeOrderDetailProductCell::reuseIdentifier);
    tableView->registerClass<TradeOrderDetailAmountCell>(TradeOrderDetailAmountCell::reuseIdentifier);
    // The table gets weak pointers: the controller owns the table, so a strong pointer back would
    // keep both alive forever.
    auto self = std::static_pointer_cast<OrderDetailViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    payButton->addTarget(
        weakSelf, [this](ui::Control&) { payOrder(); }, ui::ControlEvent::TouchUpInside);
    // There is no order yet, so the bar starts hidden; from here on updateBottomBar decides.
    bottomBar->setHidden(true);

    Trade::addListAboveBar(root, tableView, bottomBar, 70);
    // The button must be inside the bar before the constraints that tie it to the bar are
    // activated.
    bottomBar->addSubview(payButton);
    payButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        payButton->trailingAnchor().constraintEqualTo(bottomBar->trailingAnchor(), -16),
        payButton->centerYAnchor().constraintEqualTo(bottomBar->centerYAnchor()),
        payButton->widthAnchor().constraintEqualToConstant(130),
        payButton->heightAnchor().constraintEqualToConstant(44),
    });

    // An order that could not be had says so, with a retry, instead of an order of unknown
    // status and zero amounts.
    errorView = std::make_shared<ErrorView>();
    // The error view has to exist before load.attach below, which is handed the pointer.
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, root, {errorView});
    // An order already shown stays on a failure (a failed payment or reload); without one, the
    // failure takes the page. Shown again, the order is read again quietly.
    load.attach(
        *this, {.reload = [this] { loadData(); }, .hasContent = [this] { return viewModel->currentOrder.has_value(); }},
        {.errorView = errorView, .content = {tableView}, .loadingOverlay = false, .readAgainWhenShown = true});
}

// Both callbacks end in updateBottomBar, so the bar is worked out again after an answer of either
// kind. They are wrapped in whileAlive because they capture a raw this and may be called after the
// page is gone.
void OrderDetailViewController::setupViewModel() {
    viewModel->onSuccess = whileAlive(*this, [this] {
        load.loaded();
        tableView->reloadData();
        updateBottomBar();
    });
    // orderLoaded is left alone here. After a failed load it is already false, since loadData
    // cleared it, and the bar stays hidden; a failure that is not a load's leaves the flag, and so
    // a bar that was showing, as it was.
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) {
        load.failed(error);
        updateBottomBar();
    });
}

void OrderDetailViewController::loadData() {
    // Until this load answers, the order shown may be out of date: nothing can be paid.
    orderLoaded = false;
    updateBottomBar();
    // This handler just records the outcome; the bar is redrawn by onSuccess or onError, or by the
    // next loadData.
    viewModel->loadOrderDetail(orderId, whileAlive(*this, [this](bool loaded) { orderLoaded = loaded; }));
}

// Three things must hold: the last load succeeded, an order is there, and its status is
// awaitingPayment. During a reload, for example, currentOrder may still be an unpaid order, but
// orderLoaded is false and the bar hides. The order is tested before its status is read, as an
// empty optional must not be dereferenced.
void OrderDetailViewController::updateBottomBar() {
    const bool payable =
        orderLoaded && viewModel->currentOrder && viewModel->currentOrder->status == OrderStatus::awaitingPayment;
    bottomBar->setHidden(!payable);
}

void OrderDetailViewController::payOrder() {
    // A payment that did not succeed ends here without a message or a reload. After a success,
    // loadData clears orderLoaded at once, so the pay bar is gone before the new status arrives.
    viewModel->payOrder(orderId, whileAlive(*this, [this](bool paid) {
                            if (!paid) return;
                            Toast::showSuccess("支付成功", *view());
                            loadData();
                        }));
}

// ---- Table ---------------------------------------------------------------------------------------

int OrderDetailViewController::numberOfSections(ui::TableView&) { return sectionCount; }

// The status, address and amount sections have one row each, even with no order. The products
// section follows the order: three items give three rows, while no order or no item list gives
// none.
int OrderDetailViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section != productsSection) return 1;
    const auto& order = viewModel->currentOrder;
    return order && order->items ? static_cast<int>(order->items->size()) : 0;
}

// Each section has its own cell class and key. The static casts rely on setupUI having registered
// exactly that class under that key.
std::shared_ptr<ui::TableViewCell> OrderDetailViewController::cellForRowAt(ui::TableView& table,
                                                                           ui::IndexPath indexPath) {
    const std::optional<TradeOrderItem>& order = viewModel->currentOrder;
    switch (indexPath.section) {
    case statusSection: {
        auto cell = std::static_pointer_cast<TradeOrderDetailStatusCell>(
            table.dequeueReusableCell(TradeOrderDetailStatusCell::reuseIdentifier, indexPath));
        cell->configure(order);
        return cell;
    }
    case addressSection: {
        auto cell = std::static_pointer_cast<TradeOrderDetailAddressCell>(
            table.dequeueReusableCell(TradeOrderDetailAddressCell::reuseIdentifier, indexPath));
        // An order without an address and no order at all reach the cell as the same empty value.
        cell->configure(order ? order->address : std::nullopt);
        return cell;
    }
    case productsSection: {
        auto cell = std::static_pointer_cast<TradeOrderDetailProductCell>(
            table.dequeueReusableCell(TradeOrderDetailProductCell::reuseIdentifier, indexPath));
        // The row is checked against the items held now, so an index that no longer fits never
        // reaches the vector; a cell is still returned, as the table needs one.
        if (order && order->items && indexPath.row >= 0 &&
            static_cast<std::size_t>(indexPath.row) < order->items->size())
            cell->configure((*order->items)[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    // Stands for amountSection, the last of the four, and also gives every path through the
    // function a return value.
    default: {
        auto cell = std::static_pointer_cast<TradeOrderDetailAmountCell>(
            table.dequeueReusableCell(TradeOrderDetailAmountCell::reuseIdentifier, indexPath));
        cell->configure(order);
        return cell;
    }
    }
}

// The default covers the address row and each product row, so ten products take 1000 pt.
double OrderDetailViewController::heightForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    switch (indexPath.section) {
    case statusSection: return 80;
    case amountSection: return 140;
    default: return 100;
    }
}

// Headers serve purely as gaps: 16 pt above the first section and 12 pt above each later one.
double OrderDetailViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == statusSection ? 16 : 12;
}

std::shared_ptr<ui::View> OrderDetailViewController::viewForHeaderInSection(ui::TableView&, int) {
    return Trade::makeClearHeader();
}
