/*
 * Lists the user's orders under a row of status tabs and lets an order be paid, cancelled or
 * refunded from its card. The chosen tab sets the status filter, which every load passes to the
 * view model; the list binding connects the model's orders to the table, the pull-to-refresh
 * control and the placeholders. Card buttons call back with an order id, the view model carries
 * out the action, and a success leads to a toast and a refresh of the same tab. There are two ways
 * to load: a tab change restarts the list, while a refresh keeps the cards on show until the
 * answer comes.
 */
#include "Views/Trade/OrderListViewController.h"

#include "Constants/AppColors.h"
#include "ViewModels/TradeOrderViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Trade/OrderDetailViewController.h"
#include "Views/Trade/TradeOrderCardCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"

using OrderList::TradeOrderCardCell;

namespace {

// Sets font, tint and selected state for either case, so the same call that marks a new tab also
// undoes the marking of the old one.
void styleTab(ui::Button& tab, bool selected) {
    tab.titleLabel().setFont(ui::Font::systemFont(14, selected ? ui::FontWeight::Semibold : ui::FontWeight::Regular));
    tab.setTintColor(selected ? AppColors::cyberCyan() : AppColors::textSecondary());
    tab.setSelected(selected);
}

} // namespace

// A tab's place in this list is its button's tag, and differs from the status it filters by: tag 1
// filters by 0, tag 4 by 3 and tag 5 by 5. The first tab holds nullopt, which is also what
// currentStatus starts with, so the first load matches the tab that setupUI marks. The values are
// kept apart from the tags so that a tab can be added or moved without changing the tap handling.
OrderListViewController::OrderListViewController()
    : viewModel(std::make_unique<TradeOrderViewModel>()),
      statuses{{"全部", std::nullopt}, {"待付款", 0}, {"待发货", 1}, {"待收货", 2}, {"已完成", 3}, {"已退款", 5}},
      statusScrollView(std::make_shared<ui::ScrollView>()),
      statusStackView(std::make_shared<ui::StackView>()),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()) {}

// Defined here because the unique_ptr needs the complete TradeOrderViewModel, which the header
// only forward-declares.
OrderListViewController::~OrderListViewController() = default;

// setupUI makes the placeholders that setupViewModel hands to the list binding, and the binding
// must be in place before loadData asks for orders.
void OrderListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

void OrderListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("我的订单");
}

void OrderListViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    statusScrollView->setBackgroundColor(AppColors::darkSurface());
    statusScrollView->setShowsHorizontalScrollIndicator(false);
    statusStackView->setAxis(ui::LayoutAxis::Horizontal);
    statusStackView->setSpacing(0);
    statusStackView->setAlignment(ui::StackView::Alignment::Fill);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    for (std::size_t index = 0; index < statuses.size(); ++index) {
        auto tab = std::make_shared<ui::Button>(ui::ButtonType::System);
        tab->setTitle(statuses[index].title);
        tab->setTag(static_cast<int>(index));
        styleTab(*tab, index == 0);
        // The index is captured by value as an int: a reference to the loop variable would dangle
        // by the time of the tap.
        tab->addTarget(
            weakSelf, [this, tag = static_cast<int>(index)](ui::Control&) { statusTapped(tag); },
            ui::ControlEvent::TouchUpInside);
        // Six tabs of 70 pt with no spacing make 420 pt, which is wider than many phones; this is
        // why the row sits in a scroll view.
        tab->snp().makeConstraints([](ui::ConstraintMaker& make) { make.width.equalTo(70); });
        statusStackView->addArrangedSubview(tab);
    }
    statusScrollView->addSubview(statusStackView);

    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<TradeOrderCardCell>(TradeOrderCardCell::reuseIdentifier);
    // Weak pointers again avoid a cycle, as this controller owns the table. The cast needs a live
    // shared_ptr to the controller, so this cannot move into the constructor.
    auto self = std::static_pointer_cast<OrderListViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("doc.text"), "暂无订单", "去下单吧");
    emptyStateView->setHidden(true);

    // The views are added before any constraint is made, because the constraints below refer to
    // the superview and to sibling views.
    root.addSubview(statusScrollView);
    root.addSubview(tableView);
    root.addSubview(emptyStateView);
    statusScrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(44);
    });
    // The edges tie the row to the scroll view's content, so its width sets how far it scrolls;
    // the height is tied to the scroll view's own, which leaves nothing to scroll vertically.
    statusStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.edges.equalToSuperview();
        make.height.equalTo(statusScrollView->snp().height);
    });
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(statusScrollView->snp().bottom);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom);
    });
    emptyStateView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.center.equalToSuperview(); });
    // Where the empty placeholder shows: a first load that failed says so, with a retry.
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, root, {errorView});
}

void OrderListViewController::setupViewModel() {
    // Shown again (back from an order paid or cancelled on its detail page), the tab is read again.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return viewModel->orders.size(); }, .refresh = [this] { refreshData(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .readAgainWhenShown = true});
    // The binding needs its table and placeholders first, so bind comes after attach.
    list.bind(*viewModel);
}

// Used for the first load and for a change of tab. The table is reloaded straight after the
// request, without waiting for the answer, so it draws the rows as loadOrders leaves them;
// refreshData skips this step.
void OrderListViewController::loadData() {
    viewModel->loadOrders(currentStatus, PageLoad::restart);
    list.reload();
}

// The same tab again: its cards stay until the answer replaces them.
void OrderListViewController::refreshData() { viewModel->loadOrders(currentStatus, PageLoad::refresh); }

// Checks the tag before using it as an index. Tapping tag 2, for instance, marks the third tab,
// sets the filter to 1 and restarts the list. Tapping the tab already selected takes the same path
// and restarts it too.
void OrderListViewController::statusTapped(int tag) {
    if (tag < 0 || static_cast<std::size_t>(tag) >= statuses.size()) return;
    // All tabs are restyled, not just the tapped one, so there is no need to remember which was
    // selected before.
    for (const std::shared_ptr<ui::View>& view : statusStackView->arrangedSubviews())
        if (auto* tab = dynamic_cast<ui::Button*>(view.get())) styleTab(*tab, tab->tag() == tag);
    // Must be set before loadData, which reads the filter from this member.
    currentStatus = statuses[static_cast<std::size_t>(tag)].value;
    loadData();
}

// The shared ending of the three actions. It uses refreshData rather than loadData so that the
// cards stay on screen while the changed order is read again, under the tab that is still
// selected.
void OrderListViewController::finishAction(bool succeeded, const char* message) {
    if (!succeeded) return;
    Toast::showSuccess(message, *view());
    refreshData();
}

void OrderListViewController::payOrder(int64_t orderId) {
    viewModel->payOrder(orderId, whileAlive(*this, [this](bool paid) { finishAction(paid, "支付成功"); }));
}

void OrderListViewController::cancelOrder(int64_t orderId) {
    viewModel->cancelOrder(orderId, std::nullopt,
                           whileAlive(*this, [this](bool cancelled) { finishAction(cancelled, "订单已取消"); }));
}

// The list asks for no reason from the user; the same fixed text goes out with each request.
void OrderListViewController::applyRefund(int64_t orderId) {
    viewModel->applyRefund(orderId, "申请退款",
                           whileAlive(*this, [this](bool applied) { finishAction(applied, "退款申请已提交"); }));
}

// ---- Table ---------------------------------------------------------------------------------------

int OrderListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->orders.size());
}

std::shared_ptr<ui::TableViewCell> OrderListViewController::cellForRowAt(ui::TableView& table,
                                                                         ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<TradeOrderCardCell>(
        table.dequeueReusableCell(TradeOrderCardCell::reuseIdentifier, indexPath));
    // row gives a pointer that is tested before use, so an index without an order yields a cell
    // that is not configured and gets no handlers.
    const TradeOrderItem* order = ListBinding::row(viewModel->orders, indexPath.row);
    if (!order) return cell;
    cell->configure(*order);
    // The handlers are set on each pass because cells are reused. They act on the id the card
    // hands back, not on the index path, so a refresh that moves rows cannot turn a tap on one
    // order into an action on another.
    cell->onPay = whileAlive(*this, [this](int64_t orderId) { payOrder(orderId); });
    cell->onCancel = whileAlive(*this, [this](int64_t orderId) { cancelOrder(orderId); });
    cell->onRefund = whileAlive(*this, [this](int64_t orderId) { applyRefund(orderId); });
    return cell;
}

// Tall enough for the card's lines one below the other (number, thumbnails, total, buttons, with
// their gaps): at 160 the order number was squeezed out of sight.
double OrderListViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return 192; }

// Only the id goes to the detail page, which reads the order itself, so nothing there depends on
// this list's rows staying as they are. Without a navigation controller the tap does nothing.
void OrderListViewController::didSelectRowAt(ui::TableView&, ui::IndexPath indexPath) {
    const TradeOrderItem* order = ListBinding::row(viewModel->orders, indexPath.row);
    if (!order) return;
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<OrderDetailViewController>(order->id), true);
}
