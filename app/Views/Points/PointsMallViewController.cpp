#include "Views/Points/PointsMallViewController.h"

#include <string>
#include <utility>

#include "Constants/EmptyStateStrings.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Points/PointsProductCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace {

constexpr const char* balancePath = "/points/balance";
constexpr const char* productsPath = "/points/products";
constexpr const char* redeemPath = "/points/redeem";
// Shown when the back end answers a redemption with false: it did not redeem.
constexpr const char* redeemRefusedMessage = "兑换失败，请稍后再试";
// The grid: two columns, `mallGridSpacing` apart inside `mallGridInset` on every side; a card's width
// leaves `mallCardSlack` more, so two always fit.
constexpr double mallGridInset = 16;
constexpr double mallGridSpacing = 12;
constexpr double mallCardSlack = 4;
constexpr double mallCardHeight = 180;

} // namespace

PointsMallViewController::PointsMallViewController()
    : pointsLabel(std::make_shared<ui::Label>()),
      layout(std::make_shared<ui::CollectionViewFlowLayout>()) {
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(mallGridSpacing);
    layout->setMinimumLineSpacing(mallGridSpacing);
    layout->setSectionInset({mallGridInset, mallGridInset, mallGridInset, mallGridInset});
    collectionView = std::make_shared<ui::CollectionView>(ui::Rect{}, layout);
}

PointsMallViewController::~PointsMallViewController() = default;

void PointsMallViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadProducts();
}

void PointsMallViewController::setupUI() {
    setTitle("积分商城");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    pointsLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    pointsLabel->setTextColor(ui::Color::systemBlue());
    pointsLabel->setTextAlignment(ui::TextAlignment::Right);

    collectionView->setBackgroundColor(ui::Color::systemBackground());
    collectionView->registerClass<PointsMall::PointsProductCell>(PointsMall::PointsProductCell::reuseIdentifier);
    auto self = std::static_pointer_cast<PointsMallViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));

    for (const std::shared_ptr<ui::View>& view :
         {std::static_pointer_cast<ui::View>(pointsLabel), std::static_pointer_cast<ui::View>(collectionView)}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(view);
    }
    ui::LayoutConstraint::activate({
        pointsLabel->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        pointsLabel->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        collectionView->topAnchor().constraintEqualTo(pointsLabel->bottomAnchor(), 8),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->useSystemColours();
    emptyStateView->configure(ui::Image::systemName("gift"), "暂无可兑换的商品", std::string("敬请期待更多好物"));
    errorView = std::make_shared<ErrorView>();
    errorView->useSystemColours();
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, *collectionView, {emptyStateView, errorView});
    // With no product to show: why, an empty shop or a list that could not be read (its retry
    // reads the balance again too). A list that did not come keeps the grid as it was. Shown
    // again, the balance and the products are read again quietly.
    list.attach(
        *this, collectionView, nullptr,
        {.rowCount = [this] { return products.size(); },
         .refresh =
             [this] {
                 loadCurrentPoints();
                 loadProducts();
             }},
        {.emptyView = emptyStateView, .errorView = errorView, .failureToast = false, .readAgainWhenShown = true});
    loadCurrentPoints();
}

// The line beside the grid: not a read of the grid's, so that its answer says nothing of the
// products (an empty shop is not told before the products answer). A balance that did not come
// keeps the line as it was; a later read, or a redemption, drops the reply of one still out.
void PointsMallViewController::loadCurrentPoints() {
    NetworkService::request<int64_t>(balancePath, "GET", std::nullopt,
                                     whileAlive(*this, pointsLoad.begin([this](Result<int64_t> result) {
                                         if (result) pointsLabel->setText("当前积分: " + std::to_string(*result));
                                     })));
}

void PointsMallViewController::loadProducts() {
    NetworkService::request<std::vector<PointsMall::PointsProduct>>(
        productsPath, "GET", std::nullopt, listOf(PointsMall::readPointsProduct),
        list.read([this](std::vector<PointsMall::PointsProduct> offered) { products = std::move(offered); }));
}

void PointsMallViewController::confirmRedeem(const PointsMall::PointsProduct& product) {
    auto alert = ui::AlertController::make(product.name, "确定用 " + std::to_string(product.points) + " 积分兑换？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::make(
        "兑换", ui::AlertActionStyle::Default,
        whileAlive(*this, [this, productId = product.id](ui::AlertAction&) { redeemProduct(productId); })));
    present(alert, true);
}

// A redemption the back end took drops the reads still out (they cannot know of it) and reads the
// balance and the products again, quietly.
void PointsMallViewController::redeemProduct(int64_t productId) {
    if (isRedeeming) return;
    isRedeeming = true;
    NetworkService::request<bool>(redeemPath, "POST", Params{{"product_id", productId}},
                                  list.write([this](Result<bool> result) {
                                      isRedeeming = false;
                                      if (!result) {
                                          Toast::showError(result.error().localizedDescription(), *view());
                                          return;
                                      }
                                      if (!*result) {
                                          Toast::showError(redeemRefusedMessage, *view());
                                          return;
                                      }
                                      Toast::showSuccess("兑换成功", *view());
                                      list.readAgain();
                                  }));
}

// ---- Grid ----------------------------------------------------------------------------------------

int PointsMallViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(products.size());
}

std::shared_ptr<ui::CollectionViewCell> PointsMallViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<PointsMall::PointsProductCell>(
        grid.dequeueReusableCell(PointsMall::PointsProductCell::reuseIdentifier, indexPath));
    if (indexPath.item() >= 0 && static_cast<std::size_t>(indexPath.item()) < products.size())
        cell->configure(products[static_cast<std::size_t>(indexPath.item())]);
    return cell;
}

ui::Size PointsMallViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    return {(grid.bounds().width() - 2 * mallGridInset - mallGridSpacing - mallCardSlack) / 2, mallCardHeight};
}

void PointsMallViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    if (indexPath.item() < 0 || static_cast<std::size_t>(indexPath.item()) >= products.size()) return;
    confirmRedeem(products[static_cast<std::size_t>(indexPath.item())]);
}
