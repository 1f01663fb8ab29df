/*
 * Shows the user's points balance above a grid of products and exchanges points for the product
 * selected. Loads go out through the view model, and its answers come back through onUpdate and
 * onError, which repaint from what the view model then holds. A selection passes the stock check,
 * then the confirmation alert, then exchange, which reads the products again on success. The
 * callbacks given to the view model and to the alert capture a bare this and can run much later,
 * so they are wrapped in whileAlive.
 */
#include "Views/Points/PointsViewController.h"

#include <string>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Models/WalletModels.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/PointsViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Points/PointsRecordsViewController.h"
#include "Views/Points/PointsStoreProductCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

using PointsCentre::PointsStoreProductCell;

namespace {

// The products' grid: two columns `productGridSpacing` apart, `productGridSideInset` from the sides.
constexpr double productGridSpacing = 12;
constexpr double productGridSideInset = 16;

// Turns off the translation of the autoresizing mask, without which constraints made from the
// label's frame would conflict with the anchors that setupBalanceCard activates.
std::shared_ptr<ui::Label> makeCardLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

// The balance starts as "--" and not as a number, so one that has not been read yet cannot be
// taken for a balance of 0.
PointsViewController::PointsViewController()
    : viewModel(std::make_unique<PointsViewModel>()),
      balanceCardView(std::make_shared<ui::View>()),
      balanceTitleLabel(makeCardLabel("我的积分", ui::Font::systemFont(14), AppColors::textSecondary())),
      balanceValueLabel(makeCardLabel("--", ui::Font::boldSystemFont(36), AppColors::cyberCyan())),
      balanceDescLabel(makeCardLabel("积分可兑换精美商品", ui::Font::systemFont(12), AppColors::textTertiary())),
      recordsButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      sectionTitleLabel(
          makeCardLabel("积分商城", ui::Font::systemFont(16, ui::FontWeight::Semibold), AppColors::textPrimary())),
      layout(std::make_shared<ui::CollectionViewFlowLayout>()) {
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(productGridSpacing);
    layout->setMinimumLineSpacing(productGridSpacing);
    // The order is top, left, bottom, right: 12 above and below, 16 at the sides. sizeForItemAt
    // subtracts the same constants, so the card width follows a change made to them.
    layout->setSectionInset({productGridSpacing, productGridSideInset, productGridSpacing, productGridSideInset});
    // Made in the body and not in the initialiser list, so that it receives a layout already set
    // up. Its frame is empty until the constraints of setupProductGrid give it a size.
    collectionView = std::make_shared<ui::CollectionView>(ui::Rect{}, layout);
}

PointsViewController::~PointsViewController() = default;

// setupViewModel needs the placeholders that setupUI creates, and it has to come before loadData
// so that the first answer finds onUpdate and onError in place.
void PointsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

// Back from the history or any screen above, the balance and the products are read again; the
// first appearance has the load of viewDidLoad, so nothing is asked for twice.
void PointsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("积分中心");
    // Tested before it is set: false on the first appearance, which skips the load, and true from
    // the second one on.
    if (hasAppeared) loadData();
    hasAppeared = true;
}

// ---- Layout ------------------------------------------------------------------------------------

void PointsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    // The order counts: the grid's top is pinned to the section title, which setupBalanceCard adds
    // to the root, and the placeholders are added after the grid so that they lie over it.
    setupBalanceCard();
    setupProductGrid();
    setupEmptyState();
}

void PointsViewController::setupBalanceCard() {
    ui::View& root = *view();
    balanceCardView->setBackgroundColor(AppColors::darkSurface());
    balanceCardView->layer().setCornerRadius(16);
    balanceCardView->layer().setBorderWidth(1);
    balanceCardView->layer().setBorderColor(AppColors::cyberCyan());
    balanceCardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(balanceCardView);

    recordsButton->setTitle("积分记录 >");
    recordsButton->titleLabel().setFont(ui::Font::systemFont(13));
    recordsButton->setTintColor(AppColors::cyberCyan());
    // The button sits inside the controller's own view, so the target is weak: an owning pointer
    // here would keep the controller alive through its own button.
    recordsButton->addTarget(
        weak_from_this(), [this](ui::Control&) { showRecords(); }, ui::ControlEvent::TouchUpInside);
    recordsButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The casts give the braced list a single element type; the loop could not deduce one from
    // pointers to labels and a button.
    for (const std::shared_ptr<ui::View>& label :
         {std::static_pointer_cast<ui::View>(balanceTitleLabel), std::static_pointer_cast<ui::View>(balanceValueLabel),
          std::static_pointer_cast<ui::View>(balanceDescLabel), std::static_pointer_cast<ui::View>(recordsButton)})
        balanceCardView->addSubview(label);
    // Added to the root and not to the card, because it stands below the card as the heading of
    // the grid.
    root.addSubview(sectionTitleLabel);

    // The card's height is fixed at 140 while its labels hang from the top in a chain. The gaps
    // take 20 + 8 + 8 = 36, which leaves 104 points for the three labels and the space under them,
    // so larger fonts may need a taller card.
    ui::LayoutConstraint::activate({
        balanceCardView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 16),
        balanceCardView->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        balanceCardView->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        balanceCardView->heightAnchor().constraintEqualToConstant(140),
        balanceTitleLabel->topAnchor().constraintEqualTo(balanceCardView->topAnchor(), 20),
        balanceTitleLabel->leadingAnchor().constraintEqualTo(balanceCardView->leadingAnchor(), 24),
        balanceValueLabel->topAnchor().constraintEqualTo(balanceTitleLabel->bottomAnchor(), 8),
        balanceValueLabel->leadingAnchor().constraintEqualTo(balanceCardView->leadingAnchor(), 24),
        balanceDescLabel->topAnchor().constraintEqualTo(balanceValueLabel->bottomAnchor(), 8),
        balanceDescLabel->leadingAnchor().constraintEqualTo(balanceCardView->leadingAnchor(), 24),
        recordsButton->topAnchor().constraintEqualTo(balanceCardView->topAnchor(), 20),
        recordsButton->trailingAnchor().constraintEqualTo(balanceCardView->trailingAnchor(), -24),
        sectionTitleLabel->topAnchor().constraintEqualTo(balanceCardView->bottomAnchor(), 24),
        sectionTitleLabel->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 24),
    });
}

void PointsViewController::setupProductGrid() {
    ui::View& root = *view();
    collectionView->setBackgroundColor(AppColors::deepSpaceBlack());
    collectionView->registerClass<PointsStoreProductCell>(PointsStoreProductCell::reuseIdentifier);
    // shared_from_this works once a shared_ptr owns the controller, which is not yet so in the
    // constructor. The grid gets weak pointers because the controller owns it, and strong ones
    // would close a cycle.
    auto self = std::static_pointer_cast<PointsViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(collectionView);

    ui::LayoutConstraint::activate({
        collectionView->topAnchor().constraintEqualTo(sectionTitleLabel->bottomAnchor()),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
    });
}

void PointsViewController::setupEmptyState() {
    ui::View& root = *view();
    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("gift"), "暂无商品", std::string("敬请期待更多好物"));
    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(emptyStateView);
    // A failure with nothing to show says so, with a retry, where an empty shop would.
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    errorView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(errorView);
    // The 100 points below the root's centre move the placeholders away from the balance card and
    // towards the middle of the grid. The error view alone gets a width, 0.8 of the root's: 312
    // points on a screen 390 wide.
    ui::LayoutConstraint::activate({
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor(), 100),
        errorView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        errorView->centerYAnchor().constraintEqualTo(root.centerYAnchor(), 100),
        errorView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
    });
}

// ---- View model --------------------------------------------------------------------------------

// Every answer, the balance's too, shows what the view model holds; a failure shows its message,
// and with no product to show, the error placeholder instead of the empty one.
// No spinner: the card keeps its value until an answer replaces it, and the grid empties when its
// products are asked for again.
void PointsViewController::setupViewModel() {
    // A refresh goes through loadData, so it reads the balance again along with the products, and
    // a retry or a pull does not leave one of them old.
    list.attach(*this, collectionView, nullptr,
                {.rowCount = [this] { return viewModel->pointsProducts.size(); }, .refresh = [this] { loadData(); }},
                {.emptyView = emptyStateView, .errorView = errorView});
    list.bind(*viewModel);
    // Assigned after bind, so that these two handlers are the ones in force, whatever bind may
    // have put there.
    viewModel->onUpdate = whileAlive(*this, [this] { updateUI(); });
    // Only the products' own failure stands in the grid's place; a balance or an exchange that
    // failed has its toast and leaves the grid as it is (products on their way wait for their answer).
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) {
        // Two cases go to the toast: a balance that fails while the products are still loading,
        // and an exchange or a balance that fails after the products have answered. The list's
        // failure is left for when nothing is loading and the products have given no answer.
        if (!viewModel->isLoadingPage() && !viewModel->productsAnswered) list.failed(error);
        else list.toastFailure(error.localizedDescription());
    });
}

void PointsViewController::loadData() {
    viewModel->loadBalance();
    // Has to come before the reload below, because the refresh is what empties pointsProducts. The
    // balance has no such step: its label keeps the old value while the new one is read.
    viewModel->loadPointsProducts(true);
    // The products shown went with the refresh: the grid must not ask for them.
    list.reload();
}

void PointsViewController::updateUI() {
    // Without a balance the label stays as it is, so an answer for the products that comes first
    // leaves the "--" standing.
    if (viewModel->balance) balanceValueLabel->setText(std::to_string(viewModel->balance->points));
    // Runs for the balance's answer as well, when the products may still be on their way;
    // showProducts tells the two situations apart.
    showProducts();
}

void PointsViewController::showProducts() {
    // While the products are on their way the grid waits for them instead of saying there are none.
    if (viewModel->isLoadingPage()) list.reload();
    else list.loaded();
}

// ---- Grid --------------------------------------------------------------------------------------

int PointsViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // Counts the same vector as the binding's rowCount, so the grid and its placeholders cannot
    // disagree about whether there are products.
    return static_cast<int>(viewModel->pointsProducts.size());
}

std::shared_ptr<ui::CollectionViewCell> PointsViewController::cellForItemAt(ui::CollectionView& grid,
                                                                            ui::IndexPath indexPath) {
    // An unchecked cast, which holds because setupProductGrid registered this class under this
    // identifier.
    auto cell = std::static_pointer_cast<PointsStoreProductCell>(
        grid.dequeueReusableCell(PointsStoreProductCell::reuseIdentifier, indexPath));
    // With no product at that index the grid still gets a cell, left as it was dequeued.
    if (const PointsProductItem* product = ListBinding::row(viewModel->pointsProducts, indexPath.item()))
        cell->configure(*product);
    return cell;
}

ui::Size PointsViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    // The side insets count twice and the gap between the two columns once: a grid 390 points wide
    // gives (390 - 32 - 12) / 2 = 173 points for each card.
    return {(grid.bounds().width() - 2 * productGridSideInset - productGridSpacing) / 2, productCardHeight};
}

void PointsViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // The pointer leads into pointsProducts, which a refresh empties, so it must not be kept
    // beyond this call. It is null when the index has no product any more, and the tap then does
    // nothing.
    const PointsProductItem* product = ListBinding::row(viewModel->pointsProducts, indexPath.item());
    if (!product) return;
    // Goes by the stock last read. A sold-out product ends here with a message, before the user is
    // asked to confirm anything.
    if (product->stock <= 0) Toast::showInfo("该商品已兑完", *view());
    else confirmExchange(*product);
}

// ---- Actions -----------------------------------------------------------------------------------

void PointsViewController::confirmExchange(const PointsProductItem& product) {
    // For a product "A" at 500 points the message reads: 使用 500 积分兑换 "A"？
    auto alert = ui::AlertController::make("确认兑换", "使用 " + std::to_string(product.pointsPrice) + " 积分兑换 \"" +
                                                           product.name + "\"？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // The action takes a copy of the id and not the product itself: the alert can stay open for as
    // long as the user likes, and a refresh in the meantime would leave a reference to the product
    // dangling.
    alert->addAction(ui::AlertAction::make(
        "确认兑换", ui::AlertActionStyle::Default,
        whileAlive(*this, [this, productId = product.id](ui::AlertAction&) { exchange(productId); })));
    present(alert, true);
}

void PointsViewController::exchange(int64_t productId) {
    // One exchange at a time: a second one confirmed while the first awaits its answer is dropped
    // without a message. The flag is set before the request goes out, so that an answer arriving
    // within the call itself could still clear it.
    if (isExchanging) return;
    isExchanging = true;
    viewModel->exchangeProduct(productId, 1, whileAlive(*this, [this](bool success) {
                                   // Cleared before the result is looked at, so that a refused
                                   // exchange can be tried again. After the return below, the flag
                                   // would stay set and block the exchanges that follow.
                                   isExchanging = false;
                                   // A refusal reaches the user through the view model's error.
                                   if (!success) return;
                                   Toast::showSuccess("兑换成功", *view());
                                   // The view model reads the balance after an exchange itself.
                                   viewModel->loadPointsProducts(true);
                                   // The refresh has just emptied the products, so the grid is
                                   // told at once and does not ask for rows that are gone. The new
                                   // stock shows when the answer reaches updateUI.
                                   list.reload();
                               }));
}

void PointsViewController::showRecords() {
    // Outside a navigation stack the pointer is null and the tap does nothing. A new history
    // screen is made for each tap, so it opens on the "all" filter and not on the one used last
    // time.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<PointsRecordsViewController>(), true);
}
