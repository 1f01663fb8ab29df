/*
 * Shows one product with a paged carousel, price and description cards and a bar for choosing a
 * quantity, adding to the cart or buying at once. A load puts the product into the view model,
 * whose success callback ends the loading state and refills the views from it. The stepper changes
 * a quantity held by the controller; both buttons send that quantity and the product's id through
 * one shared add-to-cart step, guarded by a flag that lets one add run at a time. They differ in
 * what follows a success: a toast, or the order confirmation page.
 */
#include "Views/Trade/ProductDetailViewController.h"

#include <algorithm>
#include <cmath>

#include "Constants/AppColors.h"
#include "Services/Network/NetworkError.h"
#include "Utils/NumberText.h"
#include "ViewModels/TradeOrderViewModel.h"
#include "ViewModels/TradeViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Trade/OrderConfirmViewController.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

// Used for the carousel's own height, its page frames and its content height. The three must
// agree, or the carousel would also scroll vertically or cut its pages.
constexpr double carouselHeight = 320;
constexpr int stockLabelTag = 100;
constexpr int salesLabelTag = 101;

// The caller still has to add the button, size it and give it an action.
std::shared_ptr<ui::Button> stepperButton(const std::string& symbol) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol));
    button->setTintColor(AppColors::textPrimary());
    return button;
}

} // namespace

// Builds the views and keeps the id; delegates and button targets wait for setupUI, since they
// need a shared_ptr that already owns this controller.
ProductDetailViewController::ProductDetailViewController(int64_t productId)
    : productId(productId),
      viewModel(std::make_unique<TradeViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      containerView(std::make_shared<ui::View>()),
      imageCarousel(std::make_shared<ui::ScrollView>()),
      pageControl(std::make_shared<ui::PageControl>()),
      priceLabel(Trade::makeLabel(28, ui::FontWeight::Bold, AppColors::cyberCyan())),
      originalPriceLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textTertiary())),
      nameLabel(Trade::makeLabel(18, ui::FontWeight::Semibold, AppColors::textPrimary(), 0)),
      stockLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textTertiary())),
      salesLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textTertiary())),
      infoStackView(std::make_shared<ui::StackView>()),
      descriptionLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary(), 0)),
      bottomBar(Trade::makeBottomBar()),
      quantityLabel(Trade::makeLabel(16, ui::FontWeight::Semibold, AppColors::textPrimary())),
      cartButton(Trade::makeFilledButton("加入购物车", 14, 22)),
      buyButton(Trade::makeFilledButton("立即购买", 14, 22)) {}

ProductDetailViewController::~ProductDetailViewController() = default;

// setupUI creates the error view that setupViewModel attaches, and the callbacks must be set
// before loadData can be answered.
void ProductDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

void ProductDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("商品详情");
}

void ProductDetailViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    auto self = std::static_pointer_cast<ProductDetailViewController>(shared_from_this());
    scrollView->setBackgroundColor(AppColors::deepSpaceBlack());
    // The page's scroll view and the carousel share this delegate, so scrollViewDidScroll has to
    // tell them apart.
    scrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    imageCarousel->setPagingEnabled(true);
    imageCarousel->setShowsHorizontalScrollIndicator(false);
    imageCarousel->setBackgroundColor(AppColors::deepSpaceBlue());
    imageCarousel->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    pageControl->setCurrentPageIndicatorTintColor(AppColors::cyberCyan());
    pageControl->setPageIndicatorTintColor(AppColors::textTertiary());
    // A single page until a product arrives; scrollViewDidScroll relies on the count never being
    // below one.
    pageControl->setNumberOfPages(1);

    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *containerView);
    // The carousel goes in before setupCards, which hangs the price card from its bottom edge. The
    // page control is its sibling and not its child, so the dots stay put while the pages slide
    // beneath them.
    containerView->addSubview(imageCarousel);
    containerView->addSubview(pageControl);
    setupCards(*containerView);
    // Must run before the constraints below, because the scroll view ends at the top of the bar
    // and the bar has to be in the view tree by then.
    setupBottomBar();

    scrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(bottomBar->snp().top);
    });
    imageCarousel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.trailing.equalToSuperview();
        make.height.equalTo(carouselHeight);
    });
    pageControl->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX.equalTo(imageCarousel->snp().centerX);
        make.bottom.equalTo(imageCarousel->snp().bottom).offset(-8);
    });

    // A product that could not be had: why, with a retry, in place of the page and its bar (no
    // empty cards, no bar for a product that is not there).
    errorView = std::make_shared<ErrorView>();
    errorView->configure("加载失败");
    PlaceholderStack::centreOver(root, root, {errorView});
}

// Builds the two cards as one vertical chain: carousel, price card, description card, bottom of
// the content. Since the chain is unbroken, the text in the cards sets the height of the page, and
// a longer description makes it scroll further. The price card starts at 332 pt, which is the 320
// pt carousel plus a gap of 12. Removing or loosening a link leaves the content height undefined.
void ProductDetailViewController::setupCards(ui::View& content) {
    auto priceCard = Trade::makeCard(12);
    auto descriptionCard = Trade::makeCard(12);
    auto descriptionTitle = Trade::makeLabel(16, ui::FontWeight::Semibold, AppColors::textPrimary());
    descriptionTitle->setText("商品描述");
    stockLabel->setTag(stockLabelTag);
    salesLabel->setTag(salesLabelTag);
    infoStackView->setAxis(ui::LayoutAxis::Horizontal);
    infoStackView->setSpacing(16);
    content.addSubview(priceCard);
    content.addSubview(descriptionCard);
    // The list's type is spelled out because its members point to different view classes, from
    // which a bare braced list could not deduce a common type.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             priceLabel, originalPriceLabel, nameLabel, stockLabel, salesLabel, infoStackView})
        priceCard->addSubview(view);
    descriptionCard->addSubview(descriptionTitle);
    descriptionCard->addSubview(descriptionLabel);

    priceCard->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(imageCarousel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(12);
    });
    priceLabel->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.top.leading.equalToSuperview().offset(16); });
    // Starts 4 pt lower than the price because its type is half the size, 14 against 28, and would
    // otherwise sit too high beside it.
    originalPriceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(20);
        make.leading.equalTo(priceLabel->snp().trailing).offset(8);
    });
    // Held at both sides, so a long name stays inside the card; the stock and sales lines hang
    // from its bottom and move down with it.
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(priceLabel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    stockLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(16);
    });
    salesLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(12);
        make.leading.equalTo(stockLabel->snp().trailing).offset(24);
    });
    // The bottom constraint here closes the card's chain, so the card's height comes from its
    // contents plus 16 pt below.
    infoStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(stockLabel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
        make.bottom.equalToSuperview().offset(-16);
    });
    // Its bottom edge is what gives the container, and so the scrollable content, an end.
    descriptionCard->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(priceCard->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(12);
        make.bottom.equalToSuperview().offset(-12);
    });
    descriptionTitle->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.top.leading.trailing.equalToSuperview().inset(16); });
    descriptionLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(descriptionTitle->snp().bottom).offset(12);
        make.leading.trailing.bottom.equalToSuperview().inset(16);
    });
}

// Lays out the stepper from the left and the two buttons from the right, with the flexible space
// between them. The stepper takes 144 pt from the left edge: 16 + 32 + 12 + 40 + 12 + 32.
void ProductDetailViewController::setupBottomBar() {
    auto minusButton = stepperButton("minus");
    auto plusButton = stepperButton("plus");
    minusButton->setAccessibilityIdentifier("product.minus");
    plusButton->setAccessibilityIdentifier("product.plus");
    // Set by hand here; later texts come from currentQuantity in the stepper methods, so the two
    // must start out equal.
    quantityLabel->setText("1");
    quantityLabel->setTextAlignment(ui::TextAlignment::Center);
    // Overrides the filled look that makeFilledButton gave it, leaving an outlined button beside
    // the filled buy button.
    cartButton->setTintColor(AppColors::textPrimary());
    cartButton->setBackgroundColor(AppColors::deepSpaceBlue());
    cartButton->layer().setBorderWidth(1);
    cartButton->layer().setBorderColor(AppColors::cyberCyan());

    // The buttons belong to this controller, so they get a weak pointer to it as target, and the
    // handlers capture a plain this; neither keeps the page alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    minusButton->addTarget(
        weakSelf, [this](ui::Control&) { decreaseQuantity(); }, ui::ControlEvent::TouchUpInside);
    plusButton->addTarget(
        weakSelf, [this](ui::Control&) { increaseQuantity(); }, ui::ControlEvent::TouchUpInside);
    cartButton->addTarget(
        weakSelf, [this](ui::Control&) { addToCart(); }, ui::ControlEvent::TouchUpInside);
    buyButton->addTarget(
        weakSelf, [this](ui::Control&) { buyNow(); }, ui::ControlEvent::TouchUpInside);

    // The bar joins the view before its constraints are made, as they refer to that view's safe
    // area.
    view()->addSubview(bottomBar);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             minusButton, quantityLabel, plusButton, cartButton, buyButton})
        bottomBar->addSubview(view);
    bottomBar->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(view()->safeAreaLayoutGuide().snp().bottom);
        make.height.equalTo(70);
    });
    minusButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{32, 32});
    });
    quantityLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(minusButton->snp().trailing).offset(12);
        make.centerY.equalToSuperview();
        make.width.equalTo(40);
    });
    plusButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(quantityLabel->snp().trailing).offset(12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{32, 32});
    });
    // Two 110 pt buttons 20 pt after the stepper need 404 pt: on a narrower screen the gaps and
    // then the buttons' widths (equally) give way, so they never overlap.
    buyButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.height.equalTo(44);
        // An upper limit rather than a fixed width, which lets the button shrink on a narrow
        // screen. The width it aims for comes from the cart button, whose width is tied to this
        // one.
        make.width.lessThanOrEqualTo(110);
    });
    cartButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // At 390 pt wide, the cart button can start at 156 at the earliest (144 + 12) and the buy
        // button ends at 374. Less the 8 pt between them, 210 pt remain, so each is 105 pt wide.
        make.leading.greaterThanOrEqualTo(plusButton->snp().trailing).offset(12);
        // The preferred gap of 20 has low priority, so it gives way to the 12 pt minimum before
        // the widths shrink. At 430 pt it holds: the cart button runs from 164 to 274, the buy
        // button starts at 304, and the spare room falls between them.
        make.leading.equalTo(plusButton->snp().trailing).offset(20).priority(ui::ConstraintPriority::low);
        make.trailing.lessThanOrEqualTo(buyButton->snp().leading).offset(-8);
        make.centerY.equalToSuperview();
        make.height.equalTo(44);
        make.width.equalTo(buyButton->snp().width);
        make.width.equalTo(110).priority(ui::ConstraintPriority::high);
    });
}

// Every failure says why in a toast; the failure page is for the product only, so a failed add to
// the cart, or a failed read of a product shown, leaves the page as it is. Shown again (back from
// the order confirmation), the product is read again quietly: its stock and price move on.
void ProductDetailViewController::setupViewModel() {
    // Both the page and its bar are listed as content, because neither makes sense without a
    // product. The error view must exist by now, which is why setupUI runs first.
    load.attach(
        *this,
        {.reload = [this] { loadData(); }, .hasContent = [this] { return viewModel->currentProduct.has_value(); }},
        {.errorView = errorView,
         .content = {scrollView, bottomBar},
         .loadingOverlay = false,
         .readAgainWhenShown = true});
    load.bind(*viewModel);
    // Assigned after the bind, so this is the handler in place when the first load starts. It is
    // wrapped in whileAlive because an answer may come after the page has been closed.
    viewModel->onSuccess = whileAlive(*this, [this] {
        load.loaded();
        updateUI();
    });
}

// Also the reload action given to the load binding, so a retry and a quiet read take the same path
// as the first load.
void ProductDetailViewController::loadData() { viewModel->loadProductDetail(productId); }

// Fills the page from the product now held and returns early if there is none. It can run many
// times over the life of the page, so each call overwrites the texts and rebuilds the carousel
// instead of adding to it. The chosen quantity is not touched, so it survives a quiet read.
void ProductDetailViewController::updateUI() {
    if (!viewModel->currentProduct) return;
    const ProductItem& product = *viewModel->currentProduct;
    nameLabel->setText(product.name);
    priceLabel->setText(priceText(product.price));
    Trade::showOriginalPrice(*originalPriceLabel, product.originalPrice, product.price);
    descriptionLabel->setText(product.description.value_or("暂无描述"));
    stockLabel->setText("库存: " + std::to_string(product.stock));
    salesLabel->setText("已售: " + std::to_string(product.salesCount));
    setupImageCarousel(product);
}

void ProductDetailViewController::setupImageCarousel(const ProductItem& product) {
    // Loops over a copy of the list, because removing a view changes the carousel's own list and
    // would upset a loop over it.
    for (const std::shared_ptr<ui::View>& page : std::vector(imageCarousel->subviews())) page->removeFromSuperview();
    // A missing image list and an empty one both count as zero, and the next line raises that to
    // one page so the carousel is never blank. Three images give three pages.
    const std::size_t imageCount = product.images ? product.images->size() : 0;
    const int pages = static_cast<int>(std::max<std::size_t>(imageCount, 1));
    pageControl->setNumberOfPages(pages);
    // Before the first layout the carousel's bounds are empty, so the width of the whole view
    // stands in; the carousel spans that width anyway. Without this, all pages would be zero wide
    // and lie on top of each other.
    const double width =
        imageCarousel->bounds().width() > 0 ? imageCarousel->bounds().width() : view()->bounds().width();
    for (int page = 0; page < pages; ++page) {
        auto imageView = Trade::makeSymbolView("bag.fill", AppColors::cyberCyan(), &AppColors::deepSpaceBlue());
        // Pages are placed by frame, side by side. With a width of 390 and three pages they start
        // at 0, 390 and 780, and the content is 1170 wide.
        imageView->setFrame({page * width, 0, width, carouselHeight});
        imageCarousel->addSubview(imageView);
    }
    imageCarousel->setContentSize({pages * width, carouselHeight});
}

// Keeps the dots in step with the carousel. Scrolling the page itself arrives here too and is
// ignored by comparing addresses.
void ProductDetailViewController::scrollViewDidScroll(ui::ScrollView& scrolled) {
    if (&scrolled != imageCarousel.get()) return;
    // Before the first layout the carousel has no width to page by.
    const double width = imageCarousel->bounds().width();
    if (width <= 0) return;
    // Truncation moves the dot only once a page has been fully reached: at a width of 390, an
    // offset of 389 is still page 0 and 390 is page 1.
    const double page = std::trunc(imageCarousel->contentOffset().x / width);
    // The clamp covers the bounce at either end: with three pages, an offset of -50 stays on page
    // 0 and one of 1200 gives 3, which is brought back to 2. There is always at least one page, so
    // the upper bound cannot fall below the lower, as std::clamp requires.
    pageControl->setCurrentPage(static_cast<int>(std::clamp(page, 0.0, double(pageControl->numberOfPages() - 1))));
}

// Stops at one, so the quantity sent to the cart is never zero or negative. currentQuantity is the
// value that counts; the label merely shows it and is never read back.
void ProductDetailViewController::decreaseQuantity() {
    if (currentQuantity < 2) return;
    --currentQuantity;
    quantityLabel->setText(std::to_string(currentQuantity));
}

// Like the decrease, changes the member first and then writes the label from it.
void ProductDetailViewController::increaseQuantity() {
    ++currentQuantity;
    quantityLabel->setText(std::to_string(currentQuantity));
}

// The one way into the cart for both buttons. It does nothing without a product or while an
// earlier add is still out, so a double tap, or a tap on one button right after the other, adds
// once. The callback passed in runs only if the add succeeds.
void ProductDetailViewController::addCurrentProduct(std::function<void()> then) {
    if (!viewModel->currentProduct || isAdding) return;
    isAdding = true;
    // The id and quantity are read at the tap, so stepper taps made while the request is out do
    // not affect it.
    viewModel->addToCart(viewModel->currentProduct->id, currentQuantity,
                         whileAlive(*this, [this, then = std::move(then)](bool added) {
                             // Cleared on success and failure alike, and before the callback runs;
                             // otherwise one failed add would block both buttons for as long as
                             // the page lives.
                             isAdding = false;
                             if (added) then();
                         }));
}

// The callback may capture a plain this because addCurrentProduct calls it from inside a handler
// wrapped in whileAlive.
void ProductDetailViewController::addToCart() {
    addCurrentProduct([this] { Toast::showSuccess("已加入购物车", *view()); });
}

void ProductDetailViewController::buyNow() {
    // Needed although addCurrentProduct makes the same check, because the id is read from the
    // product on the way there.
    if (!viewModel->currentProduct) return;
    // The order is this product at the quantity of the tap, whatever else the cart holds.
    const BuyNowItem bought{viewModel->currentProduct->id, currentQuantity};
    // Captures the purchase by value: if the user taps at 2 and raises the stepper to 3 before the
    // answer, the confirmation page still opens for 2. It opens only after the add has succeeded,
    // and without a navigation controller the page stays where it is.
    addCurrentProduct([this, bought] {
        if (ui::NavigationController* navigation = navigationController())
            navigation->pushViewController(std::make_shared<OrderConfirmViewController>(bought), true);
    });
}
