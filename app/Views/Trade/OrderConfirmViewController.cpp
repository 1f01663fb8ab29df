/*
 * Runs the order confirmation between a table and its view model. viewDidLoad builds the views,
 * connects the view model's callbacks and then asks for the preview; the replies come back through
 * those callbacks, which redraw the table and the total or pass the error to the load binding. The
 * controller keeps no copy of the order: the cells and the total are read from the view model on
 * each redraw, and the choices of address, coupon and points are handed straight to it. A submit
 * that yields an order id ends in the order list.
 */
#include "Views/Trade/OrderConfirmViewController.h"

#include "Constants/AppColors.h"
#include "Navigation/Screens/Trade.h"
#include "Services/Network/NetworkError.h"
#include "Utils/NumberText.h"
#include "ViewModels/TradeOrderViewModel.h"
#include "Views/Common/CouponText.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Trade/AddressListViewController.h"
#include "Views/Trade/OrderConfirmCells.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

using namespace OrderConfirm;

namespace {

// Why the points switch stays off: none to use, or a balance not known yet or not had.
const char* pointsRefusal(TradeOrderViewModel::Reply balance) {
    // Only a balance that has arrived leaves the switch, so the last text is for a known balance
    // that still can't be used.
    switch (balance) {
    case TradeOrderViewModel::Reply::awaited: return "积分余额加载中";
    case TradeOrderViewModel::Reply::failed: return "积分余额加载失败";
    case TradeOrderViewModel::Reply::arrived: break;
    }
    return "暂无可用积分";
}

} // namespace

OrderConfirmViewController::OrderConfirmViewController()
    : viewModel(std::make_unique<TradeOrderViewModel>()),
      tableView(std::make_shared<ui::TableView>(ui::TableView::Style::Grouped)),
      bottomBar(Trade::makeBottomBar()),
      totalLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      totalAmountLabel(Trade::makeLabel(20, ui::FontWeight::Bold, AppColors::cyberCyan())),
      submitButton(Trade::makeFilledButton("提交订单", 15, 22)),
      errorView(std::make_shared<ErrorView>()) {}

// The item must be in the view model before viewDidLoad starts the first load, so it is set here
// and not later.
OrderConfirmViewController::OrderConfirmViewController(const BuyNowItem& buyNowItem) : OrderConfirmViewController() {
    viewModel->buyNowItem = buyNowItem;
}

// Defined here, where TradeOrderViewModel is a complete type: the header only declares it, and
// unique_ptr can't delete an incomplete type.
OrderConfirmViewController::~OrderConfirmViewController() = default;

// loadData comes last, so that the table, the labels and the callbacks are in place before a reply
// can arrive.
void OrderConfirmViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

void OrderConfirmViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("确认订单");
}

void OrderConfirmViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // cellForRowAt casts each dequeued cell without a check, so each identifier must be registered
    // with the very class it is cast to there.
    tableView->registerClass<TradeOrderAddressCell>(TradeOrderAddressCell::reuseIdentifier);
    tableView->registerClass<TradeOrderProductCell>(TradeOrderProductCell::reuseIdentifier);
    tableView->registerClass<TradeOrderCouponCell>(TradeOrderCouponCell::reuseIdentifier);
    tableView->registerClass<TradeOrderPointsCell>(TradeOrderPointsCell::reuseIdentifier);
    // shared_from_this works only once a shared_ptr owns the controller, so this can't move to the
    // constructor. The table gets weak pointers because the controller owns the table, and strong
    // ones would keep both alive for ever.
    auto self = std::static_pointer_cast<OrderConfirmViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    totalLabel->setText("应付金额:");
    totalAmountLabel->setText("¥0.00");
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    submitButton->addTarget(
        weakSelf, [this](ui::Control&) { submitOrder(); }, ui::ControlEvent::TouchUpInside);

    Trade::addListAboveBar(root, tableView, bottomBar, 70);
    // The list names its element type because the labels and the button have different pointer
    // types, from which a plain braced list could not deduce one.
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{totalLabel, totalAmountLabel, submitButton}) {
        // Left on, the view's autoresizing mask would become constraints of its own that conflict
        // with the ones below.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        bottomBar->addSubview(view);
    }
    // Activated after the views are in the bar, since a constraint between two views needs them to
    // share an ancestor.
    ui::LayoutConstraint::activate({
        totalLabel->leadingAnchor().constraintEqualTo(bottomBar->leadingAnchor(), 16),
        totalLabel->centerYAnchor().constraintEqualTo(bottomBar->centerYAnchor(), -8),
        totalAmountLabel->leadingAnchor().constraintEqualTo(totalLabel->trailingAnchor(), 4),
        totalAmountLabel->centerYAnchor().constraintEqualTo(totalLabel->centerYAnchor()),
        submitButton->trailingAnchor().constraintEqualTo(bottomBar->trailingAnchor(), -16),
        submitButton->centerYAnchor().constraintEqualTo(bottomBar->centerYAnchor()),
        submitButton->widthAnchor().constraintEqualToConstant(130),
        submitButton->heightAnchor().constraintEqualToConstant(44),
    });
    PlaceholderStack::centreOver(root, root, {errorView});
}

// A reply has three ways in: onSuccess redraws and may report to load, onUpdate only redraws, and
// onError leaves the display to load.
void OrderConfirmViewController::setupViewModel() {
    // The page is the cart's lines: until they are had, its failure (its words and a retry) takes
    // the place of the rows and the amount, so that no order of nothing can be sent. Back from the
    // address list, an address added there is taken.
    load.attach(*this, {.reload = [this] { loadData(); }, .hasContent = [this] { return viewModel->previewLoaded(); }},
                {.errorView = errorView,
                 .content = {tableView, bottomBar},
                 .loadingOverlay = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    viewModel->onSuccess = whileAlive(*this, [this] {
        // The rows and the total are brought up to date before load hears of the success. It hears
        // only when the cart's lines are had; a success without them still redraws but does not
        // count as a loaded page.
        tableView->reloadData();
        updateTotal();
        if (viewModel->previewLoaded()) load.loaded();
    });
    // A coupon chosen or settled after the cart arrived: the row and the total follow it.
    viewModel->onUpdate = whileAlive(*this, [this] {
        tableView->reloadData();
        updateTotal();
    });
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) { load.failed(error); });
}

// Also the binding's reload, so it runs again for a retry or when the page is shown again, and not
// just once.
void OrderConfirmViewController::loadData() { viewModel->loadOrderPreview(); }

// Call this with each table reload: the amount is asked for afresh and would otherwise stay at its
// old value while the rows change.
void OrderConfirmViewController::updateTotal() { totalAmountLabel->setText(priceText(viewModel->orderTotal())); }

// No second tap is held back here; that rule is left to the view model's submitOrder. The id only
// tells success from failure: without one the screen stays, and with one the list opens without
// being given the id.
void OrderConfirmViewController::submitOrder() {
    viewModel->submitOrder(whileAlive(*this, [this](std::optional<int64_t> orderId) {
        if (!orderId) return;
        showOrderList();
    }));
}

void OrderConfirmViewController::showOrderList() {
    ui::NavigationController* navigation = navigationController();
    // The toast goes where it outlives this screen.
    Toast::showSuccess("订单创建成功", navigation ? *navigation->view() : *view());
    std::shared_ptr<ui::ViewController> orderList = Screens::makeOrderList();
    // With no stack to change, the list is presented over this screen, in a navigation controller
    // of its own so that it can push further screens.
    if (!navigation) {
        present(std::make_shared<ui::NavigationController>(std::move(orderList)), true);
        return;
    }
    std::vector<std::shared_ptr<ui::ViewController>> stack = navigation->viewControllers();
    // A stack of cart and confirmation becomes cart and order list, so going back does not return
    // to an order already sent. The screen is taken off only when it is on top; if another was
    // pushed over it while the submit was out, the list goes above both.
    if (!stack.empty() && stack.back().get() == this) stack.pop_back();
    stack.push_back(std::move(orderList));
    // Keep this the last step: the navigation controller may let go of this screen here, so
    // members should not be used after it.
    navigation->setViewControllers(std::move(stack), true);
}

// ---- Table ---------------------------------------------------------------------------------------

int OrderConfirmViewController::numberOfSections(ui::TableView&) { return sectionCount; }

// The address, coupon and points sections have one row each whatever the data; their cells show
// the missing cases themselves.
int OrderConfirmViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == productsSection ? viewModel->productCount() : 1;
}

// The points section is the default case, so a section added to the enum needs a case of its own
// or it would get the points cell.
std::shared_ptr<ui::TableViewCell> OrderConfirmViewController::cellForRowAt(ui::TableView& table,
                                                                            ui::IndexPath indexPath) {
    switch (indexPath.section) {
    case addressSection: {
        auto cell = std::static_pointer_cast<TradeOrderAddressCell>(
            table.dequeueReusableCell(TradeOrderAddressCell::reuseIdentifier, indexPath));
        cell->configure(viewModel->selectedAddress);
        return cell;
    }
    case productsSection: {
        auto cell = std::static_pointer_cast<TradeOrderProductCell>(
            table.dequeueReusableCell(TradeOrderProductCell::reuseIdentifier, indexPath));
        cell->configure(viewModel->product(indexPath.row));
        return cell;
    }
    case couponSection: {
        auto cell = std::static_pointer_cast<TradeOrderCouponCell>(
            table.dequeueReusableCell(TradeOrderCouponCell::reuseIdentifier, indexPath));
        // "暂无可用" may be said only once the coupons are known. A reply still awaited and one that
        // failed both show "--"; a tap on the row tells them apart.
        if (viewModel->couponsReply == TradeOrderViewModel::Reply::arrived)
            cell->configure(viewModel->selectedCoupon, viewModel->couponDiscountFen(),
                            !viewModel->usableCoupons().empty());
        else cell->configureNotKnown();
        return cell;
    }
    default: {
        auto cell = std::static_pointer_cast<TradeOrderPointsCell>(
            table.dequeueReusableCell(TradeOrderPointsCell::reuseIdentifier, indexPath));
        // availablePoints is passed on only after the balance arrived, so that its earlier value
        // isn't shown as a real balance.
        const bool pointsKnown = viewModel->balanceReply == TradeOrderViewModel::Reply::arrived;
        cell->configure(pointsKnown ? std::optional(viewModel->availablePoints) : std::nullopt,
                        viewModel->usesPoints());
        // Set at each dequeue, replacing the handler from the cell's earlier use. The refusal is
        // worded from the balance's state at the flip, not at the time the row was drawn.
        cell->onSwitchChanged = whileAlive(*this, [this](bool isOn) {
            if (!viewModel->setUsePoints(isOn)) Toast::showInfo(pointsRefusal(viewModel->balanceReply), *view());
        });
        return cell;
    }
    }
}

double OrderConfirmViewController::heightForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    // The comparison with || is the whole condition of the ?:, so sections 0 and 1 get 100, and
    // sections 2 and 3 get 60.
    return indexPath.section == addressSection || indexPath.section == productsSection ? 100 : 60;
}

double OrderConfirmViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == addressSection ? 16 : 12;
}

std::shared_ptr<ui::View> OrderConfirmViewController::viewForHeaderInSection(ui::TableView&, int) {
    return Trade::makeClearHeader();
}

// Taps on product and points rows are only deselected; points change through the switch.
void OrderConfirmViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == addressSection) chooseAddress();
    else if (indexPath.section == couponSection) chooseCoupon();
}

void OrderConfirmViewController::chooseAddress() {
    ui::NavigationController* navigation = navigationController();
    // The address list can only be pushed, so without a navigation controller the tap does
    // nothing.
    if (!navigation) return;
    auto chosen = whileAlive(*this, [this](const AddressItem& address) { viewModel->chooseAddress(address); });
    navigation->pushViewController(std::make_shared<AddressListViewController>(chosen), true);
}

void OrderConfirmViewController::chooseCoupon() {
    switch (viewModel->couponsReply) {
    case TradeOrderViewModel::Reply::awaited: Toast::showInfo("优惠券加载中", *view()); return;
    case TradeOrderViewModel::Reply::failed: Toast::showError("优惠券加载失败", *view()); return;
    case TradeOrderViewModel::Reply::arrived: break;
    }
    // Past the switch the coupons are known, so an empty list here really means that none fits
    // this order.
    const std::vector<CouponItem> usable = viewModel->usableCoupons();
    if (usable.empty()) {
        Toast::showInfo("暂无可用优惠券", *view());
        return;
    }
    auto sheet = ui::AlertController::make("选择优惠券", std::nullopt, ui::AlertControllerStyle::ActionSheet);
    // Each action captures the coupon's id by value, because it runs after this method has
    // returned and the local list is gone.
    for (const CouponItem& coupon : usable) {
        sheet->addAction(ui::AlertAction::make(
            coupon.name + " " + couponValueText(coupon), ui::AlertActionStyle::Default,
            whileAlive(*this, [this, id = coupon.id](ui::AlertAction&) { viewModel->chooseCoupon(id); })));
    }
    // Choosing no coupon is a choice and is sent as nullopt, whereas cancel has no handler and
    // leaves the earlier choice alone. With two usable coupons the sheet has four actions.
    sheet->addAction(
        ui::AlertAction::make("不使用优惠券", ui::AlertActionStyle::Default,
                              whileAlive(*this, [this](ui::AlertAction&) { viewModel->chooseCoupon(std::nullopt); })));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // An action sheet shown as a popover needs a view to point from, so it is set before
    // presenting.
    sheet->popoverPresentationController()->setSourceView(view());
    present(sheet, true);
}
