/*
 * Shows the cart's lines in a table above a bar with the total and the checkout button, all read
 * from the view model. A load's answer comes back through callbacks: success redraws rows, bar and
 * placeholders, while failure picks between a toast and the error placeholder. Quantity changes
 * and removals have answers of their own, which redraw at once and may start another load. The
 * quietLoad flag passes from a refused quantity change to the next load's answer, so one refusal
 * does not bring two messages. The views are built before the callbacks are set, because the
 * callbacks use them.
 */
#include "Views/Trade/CartViewController.h"

#include <algorithm>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/Network/NetworkError.h"
#include "Utils/NumberText.h"
#include "ViewModels/CartViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Trade/OrderConfirmViewController.h"
#include "Views/Trade/TradeCartItemCell.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/lists/RefreshControl.h"

using Cart::TradeCartItemCell;

CartViewController::CartViewController()
    : viewModel(std::make_unique<CartViewModel>()),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      bottomBar(Trade::makeBottomBar()),
      selectAllButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      totalLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      totalAmountLabel(Trade::makeLabel(18, ui::FontWeight::Bold, AppColors::cyberCyan())),
      checkoutButton(Trade::makeFilledButton("去结算(0)", 15, 20)) {}

// CartViewModel is only complete in this source, and deleting it through the unique_ptr needs the
// full type.
CartViewController::~CartViewController() = default;

void CartViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

// The cart is read at each appearance, so the page catches up with the server when the user comes
// back from a screen above.
void CartViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("购物车");
    loadData();
}

void CartViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<TradeCartItemCell>(TradeCartItemCell::reuseIdentifier);
    // Possible only once a shared_ptr owns the controller, hence here and not in the constructor.
    // The table is given weak pointers, since the controller already owns it.
    auto self = std::static_pointer_cast<CartViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // A pull keeps spinning until endRefreshing is called, which both the success and the error
    // callback do.
    refreshControl->addTarget(
        weakSelf, [this](ui::Control&) { refreshData(); }, ui::ControlEvent::ValueChanged);
    tableView->setRefreshControl(refreshControl);

    Trade::addListAboveBar(root, tableView, bottomBar, 64);
    setupBottomBar();

    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("cart"), "购物车空空", "去逛逛吧");
    emptyStateView->setHidden(true);
    root.addSubview(emptyStateView);

    // A cart that could not be loaded says so, with a retry, instead of an empty page.
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    errorView->setHidden(true);
    // When the error shows, the table and bar are hidden too, so after a retry the page stays bare
    // until the answer brings the rows, the empty placeholder or the error again.
    errorView->retryAction = whileAlive(*this, [this] {
        errorView->setHidden(true);
        loadData();
    });
    PlaceholderStack::centreOver(root, root, {errorView});

    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
    });
}

void CartViewController::setupBottomBar() {
    selectAllButton->setTitle("全选");
    selectAllButton->setTintColor(AppColors::textPrimary());
    selectAllButton->titleLabel().setFont(ui::Font::systemFont(14));
    selectAllButton->setImage(ui::Image::systemName("circle"));
    // The filled mark belongs to the selected state, so updateBottomBar only has to set that state
    // and never swaps images.
    selectAllButton->setImage(ui::Image::systemName("checkmark.circle.fill"), ui::ControlState::Selected);
    totalLabel->setText("合计:");
    totalAmountLabel->setText("¥0.00");
    // A large total shrinks to stay clear of the checkout button rather than run under it.
    totalAmountLabel->setAdjustsFontSizeToFitWidth(true);
    // The 18 pt amount can shrink to 9 pt before it is cut short.
    totalAmountLabel->setMinimumScaleFactor(0.5);
    // The caption refuses to be squeezed, so a lack of room falls on the amount, which can shrink.
    totalLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    selectAllButton->addTarget(
        weakSelf, [this](ui::Control&) { toggleSelectAll(); }, ui::ControlEvent::TouchUpInside);
    checkoutButton->addTarget(
        weakSelf, [this](ui::Control&) { checkout(); }, ui::ControlEvent::TouchUpInside);

    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             selectAllButton, totalLabel, totalAmountLabel, checkoutButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        bottomBar->addSubview(view);
    }
    // Worked for a bar 375 pt wide: the left side uses 12 + 80 + 12 = 104 pt and the checkout
    // button 120 + 16 = 136 pt, with 8 pt kept clear before it. That leaves 127 pt for the
    // caption, the 4 pt gap and the amount.
    ui::LayoutConstraint::activate({
        selectAllButton->leadingAnchor().constraintEqualTo(bottomBar->leadingAnchor(), 12),
        selectAllButton->centerYAnchor().constraintEqualTo(bottomBar->centerYAnchor()),
        selectAllButton->widthAnchor().constraintEqualToConstant(80),
        totalLabel->leadingAnchor().constraintEqualTo(selectAllButton->trailingAnchor(), 12),
        totalLabel->centerYAnchor().constraintEqualTo(bottomBar->centerYAnchor(), -6),
        totalAmountLabel->leadingAnchor().constraintEqualTo(totalLabel->trailingAnchor(), 4),
        totalAmountLabel->topAnchor().constraintEqualTo(totalLabel->topAnchor()),
        totalAmountLabel->trailingAnchor().constraintLessThanOrEqualTo(checkoutButton->leadingAnchor(), -8),
        checkoutButton->trailingAnchor().constraintEqualTo(bottomBar->trailingAnchor(), -16),
        checkoutButton->centerYAnchor().constraintEqualTo(bottomBar->centerYAnchor()),
        checkoutButton->widthAnchor().constraintEqualToConstant(120),
        checkoutButton->heightAnchor().constraintEqualToConstant(40),
    });
}

void CartViewController::setupViewModel() {
    viewModel->onSuccess = whileAlive(*this, [this] {
        // Any load's answer uses up the flag; left set, it would silence a later failure that has
        // nothing to do with the refused change.
        quietLoad = false;
        tableView->reloadData();
        refreshControl->endRefreshing();
        updateBottomBar();
        updateEmptyState();
    });
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) {
        // Read and cleared in one step before the branches, so the flag is also spent when the
        // error placeholder shows and no toast is in question.
        const bool quiet = std::exchange(quietLoad, false);
        refreshControl->endRefreshing();
        // Lines already shown stay and a toast says the cart was not read; a cart with none gives
        // way to the error placeholder, which says it alone.
        if (viewModel->cartItems.empty()) {
            // The empty placeholder must go as well, or the page would call the cart empty when it
            // only failed to load. updateEmptyState undoes all four settings at the next success.
            emptyStateView->setHidden(true);
            tableView->setHidden(true);
            bottomBar->setHidden(true);
            errorView->setHidden(false);
        } else if (!quiet) {
            Toast::showError(error.localizedDescription(), *view());
        }
    });
    // A change the server did not take: its words, the lines as they were.
    viewModel->onWriteError = whileAlive(
        *this, [this](const NetworkError& error) { Toast::showError(error.localizedDescription(), *view()); });
}

void CartViewController::loadData() { viewModel->loadCart(); }

void CartViewController::refreshData() { loadData(); }

void CartViewController::updateBottomBar() {
    totalAmountLabel->setText(priceText(viewModel->totalPrice()));
    checkoutButton->setTitle("去结算(" + std::to_string(viewModel->selectedCount()) + ")");
    const auto& items = viewModel->cartItems;
    // One unselected line among several clears the mark. all_of is also true for no lines at all,
    // so an empty cart sets it, and updateEmptyState hides the bar in that case.
    selectAllButton->setSelected(std::ranges::all_of(items, &CartItem::isSelected));
}

// Runs only after a successful load, which is why the error can be hidden without a check. Either
// the table and bar show or the empty placeholder does, never both.
void CartViewController::updateEmptyState() {
    const bool empty = viewModel->cartItems.empty();
    errorView->setHidden(true);
    emptyStateView->setHidden(!empty);
    tableView->setHidden(empty);
    bottomBar->setHidden(empty);
}

void CartViewController::toggleSelectAll() { Toast::showInfo("全选功能开发中", *view()); }

void CartViewController::checkout() {
    // The same count as in the button's title, so a title reading 0 leads to this message and not
    // to the confirmation screen.
    if (viewModel->selectedCount() == 0) {
        Toast::showInfo("请选择商品", *view());
        return;
    }
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<OrderConfirmViewController>(), true);
}

void CartViewController::changeQuantity(int64_t itemId, int quantity) {
    // A refused change is announced through onWriteError, so this callback only restores the
    // display. An accepted one needs nothing more here, as the bar was already updated below.
    viewModel->updateQuantity(itemId, quantity, whileAlive(*this, [this](bool saved) {
                                  if (saved) return;
                                  // The line holds what it held before the refused change again:
                                  // shown at once, then read anew from the server, quietly.
                                  tableView->reloadData();
                                  updateBottomBar();
                                  // Set before the load starts, because that load's answer is what
                                  // reads it. If the load fails too, the user has already been
                                  // told about the refused change and gets no second toast over
                                  // the lines.
                                  quietLoad = true;
                                  loadData();
                              }));
    // Does not wait for the answer: the total and count follow whatever the view model holds right
    // after the call.
    updateBottomBar();
}

void CartViewController::removeItem(int64_t itemId) {
    // A second tap on delete for a line whose removal is still out finds its id in the set and
    // sends nothing.
    if (!removingItemIds.insert(itemId).second) return;
    viewModel->removeItem(itemId, whileAlive(*this, [this, itemId](bool removed) {
                              // Released before the result is looked at, so a refused removal can
                              // be tried again.
                              removingItemIds.erase(itemId);
                              if (!removed) return;
                              // The line is already gone from the list: the rows follow at once, the reload brings the rest.
                              tableView->reloadData();
                              updateBottomBar();
                              // Also what brings up the empty placeholder after the last line is
                              // removed, since only a load's success calls updateEmptyState.
                              loadData();
                          }));
}

// ---- Table ---------------------------------------------------------------------------------------

int CartViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->cartItems.size());
}

std::shared_ptr<ui::TableViewCell> CartViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // The cast depends on setupUI having registered this cell class under the identifier.
    auto cell = std::static_pointer_cast<TradeCartItemCell>(
        table.dequeueReusableCell(TradeCartItemCell::reuseIdentifier, indexPath));
    const auto& items = viewModel->cartItems;
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= items.size()) {
        // A reused cell may still hold the callbacks of the line it showed before, and a tap on it
        // would change or delete that other line.
        cell->onSelect = nullptr;
        cell->onQuantityChange = nullptr;
        cell->onDelete = nullptr;
        return cell;
    }
    const CartItem& item = items[static_cast<std::size_t>(indexPath.row)];
    cell->configure(item);
    // Captures the position, because reloadRows needs one. The list may have shrunk since the cell
    // was filled: with two lines left, row 2 no longer exists, and asking the table to reload it
    // would be an error.
    cell->onSelect = whileAlive(*this, [this, indexPath] {
        updateBottomBar();
        if (static_cast<std::size_t>(indexPath.row) < viewModel->cartItems.size())
            tableView->reloadRows({indexPath}, ui::TableViewRowAnimation::None);
    });
    // Copied out because item refers into a list that a later load may replace. The id also
    // outlives a shift of rows: when the first of three lines goes, the last moves from row 2 to
    // row 1, and its callbacks still name the right line.
    const int64_t itemId = item.id;
    cell->onQuantityChange = whileAlive(*this, [this, itemId](int quantity) { changeQuantity(itemId, quantity); });
    cell->onDelete = whileAlive(*this, [this, itemId] { removeItem(itemId); });
    return cell;
}

// A fixed height for every row, so the table needs neither an estimate nor the cell's own layout
// to size it.
double CartViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return 120; }
