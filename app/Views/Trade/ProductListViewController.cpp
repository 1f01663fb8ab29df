/*
 * Puts a searchable, category-filtered product grid on screen and keeps it in step with a
 * TradeViewModel. Setup runs in a fixed order: the views are built, the list binding is attached
 * to them and to the model, and then the first load starts. From there a search, a chip tap, a
 * pull or scrolling near the end turns into a model call carrying the last searched keyword, and
 * results return through the binding to the grid and through onSuccess to the chips. The grid
 * callbacks read the model's products directly, so no second copy of the rows is kept here.
 */
#include "Views/Trade/ProductListViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppConstants.h"
#include "Constants/AppFonts.h"
#include "ViewModels/TradeViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Trade/ProductDetailViewController.h"
#include "Views/Trade/TradeProductCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

using ProductList::TradeLoadingFooterView;
using ProductList::TradeProductCell;

namespace {

// The tag of the "全部" chip.
constexpr int allCategoriesTag = -1;
// A page is asked for when one of the last this many cards comes into view.
constexpr int pagingDistance = 4;
// The grid: two columns of cards inside an inset on every side.
constexpr double gridInset = 12;
// Used by both the layout and sizeForItemAt. The two must agree, or a pair of cards would no
// longer fill the row exactly.
constexpr double gridColumnSpacing = 8;
constexpr double gridRowSpacing = 12;
constexpr double productCardHeight = 260;

// Called from the constructor's initializer list, because the collection view takes its layout
// when it is created. Card sizes are not set here; they come from sizeForItemAt.
std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(gridColumnSpacing);
    layout->setMinimumLineSpacing(gridRowSpacing);
    layout->setSectionInset({gridInset, gridInset, gridInset, gridInset});
    return layout;
}

} // namespace

// The two placeholders are not created here but in setupUI, so they are null until the view has
// loaded.
ProductListViewController::ProductListViewController()
    : viewModel(std::make_unique<TradeViewModel>()),
      searchBar(std::make_shared<ui::SearchBar>()),
      categoryScrollView(std::make_shared<ui::ScrollView>()),
      categoryStackView(std::make_shared<ui::StackView>()),
      collectionView(std::make_shared<ui::CollectionView>(makeGridLayout())),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      gradientLayer(ui::GradientLayer::make()) {}

// Defined here because the header merely forward-declares TradeViewModel, and unique_ptr needs the
// complete type to delete it.
ProductListViewController::~ProductListViewController() = default;

void ProductListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The order matters: setupViewModel hands the binding the placeholders that setupUI creates,
    // and the callbacks must be in place before loadInitialData sends a request whose result they
    // handle.
    setupUI();
    setupViewModel();
    loadInitialData();
}

void ProductListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    setTitle("商城");
}

void ProductListViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // A layer takes no part in the constraints, so the gradient is resized by hand after a layout
    // pass. Without this it would keep its old frame when the view's bounds change.
    gradientLayer->setFrame(view()->bounds());
}

void ProductListViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    gradientLayer->setColors({AppColors::deepSpaceBlack(), AppColors::deepSpaceBlue(), AppColors::deepSpaceBlack()});
    // One stop for each of the three colours: the blue sits halfway, and the start and end points
    // run the blend from the top left corner to the bottom right.
    gradientLayer->setLocations({0, 0.5, 1});
    gradientLayer->setStartPoint({0, 0});
    gradientLayer->setEndPoint({1, 1});
    // Index 0 puts the gradient beneath the layers of the subviews added below.
    root.layer().insertSublayer(gradientLayer, 0);

    // shared_from_this needs the controller to be owned by a shared_ptr already, which is why this
    // cannot run in the constructor. The views get weak pointers to it, since the controller owns
    // them and strong ones would form a cycle.
    auto self = std::static_pointer_cast<ProductListViewController>(shared_from_this());
    searchBar->setPlaceholder("搜索商品...");
    searchBar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    // It sits on the page's dark gradient in either appearance: its field and hint are drawn dark.
    searchBar->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    searchBar->setTintColor(AppColors::cyberCyan());
    searchBar->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self));

    categoryScrollView->setShowsHorizontalScrollIndicator(false);
    categoryScrollView->setBackgroundColor(AppColors::darkSurface());
    categoryStackView->setAxis(ui::LayoutAxis::Horizontal);
    categoryStackView->setSpacing(8);
    categoryStackView->setAlignment(ui::StackView::Alignment::Center);
    categoryStackView->setLayoutMargins({0, 12, 0, 12});
    // Makes the stack honour the margins set above, so the first and last chips stand 12 in from
    // the ends of the strip.
    categoryStackView->setLayoutMarginsRelativeArrangement(true);
    categoryScrollView->addSubview(categoryStackView);

    collectionView->setBackgroundColor(AppColors::deepSpaceBlack());
    collectionView->registerClass<TradeProductCell>(TradeProductCell::reuseIdentifier);
    collectionView->registerSupplementaryClass<TradeLoadingFooterView>(ui::CollectionView::elementKindSectionFooter,
                                                                       TradeLoadingFooterView::reuseIdentifier);
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));

    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("bag"), "暂无商品", "换个分类试试吧");
    // Starts hidden so that "暂无商品" does not show before a load has had the chance to bring
    // products.
    emptyStateView->setHidden(true);

    // The order sets the stacking: the empty placeholder comes last and so lies over the grid.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             searchBar, categoryScrollView, collectionView, emptyStateView}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(view);
    }
    categoryStackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The chip stack is pinned to the scroll view's four edges, so its width becomes the
    // scrollable width, while the equal height rules out vertical scrolling. The grid fills what
    // remains below the chips, down to the safe area.
    ui::LayoutConstraint::activate({
        searchBar->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        searchBar->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 8),
        searchBar->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -8),
        searchBar->heightAnchor().constraintEqualToConstant(44),
        categoryScrollView->topAnchor().constraintEqualTo(searchBar->bottomAnchor(), 8),
        categoryScrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        categoryScrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        categoryScrollView->heightAnchor().constraintEqualToConstant(44),
        categoryStackView->topAnchor().constraintEqualTo(categoryScrollView->topAnchor()),
        categoryStackView->bottomAnchor().constraintEqualTo(categoryScrollView->bottomAnchor()),
        categoryStackView->leadingAnchor().constraintEqualTo(categoryScrollView->leadingAnchor()),
        categoryStackView->trailingAnchor().constraintEqualTo(categoryScrollView->trailingAnchor()),
        categoryStackView->heightAnchor().constraintEqualTo(categoryScrollView->heightAnchor()),
        collectionView->topAnchor().constraintEqualTo(categoryScrollView->bottomAnchor()),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
    });
    // Where the empty placeholder shows: a first load that failed says so, with a retry.
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, root, {errorView});
    // Draws the chips before the first load is sent, so that "全部" is there from the start.
    updateCategoryButtons();
}

// The grid's loads end through the list binding; the chips follow every success (categories too).
// Shown again (back from a product), page 1 is read again quietly.
void ProductListViewController::setupViewModel() {
    // The binding receives callbacks rather than values, so the row count, the keyword and
    // hasMoreData are read from their current state at the time of the call. A next page therefore
    // uses the same keyword as the list it extends.
    list.attach(*this, collectionView, refreshControl,
                {.rowCount = [this] { return viewModel->products.size(); },
                 .refresh = [this] { refreshData(); },
                 .loadMore = [this] { viewModel->loadProducts(searchedKeyword, PageLoad::next); },
                 .hasMore = [this] { return viewModel->hasMoreData; }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .loadMoreRows = pagingDistance,
                 .readAgainWhenShown = true});
    list.bind(*viewModel);
    viewModel->onSuccess = whileAlive(*this, [this] { updateCategoryButtons(); });
}

void ProductListViewController::loadInitialData() {
    // Neither request uses the other's result. No keyword is passed because nothing has been
    // searched yet.
    viewModel->loadCategories();
    viewModel->loadProducts(std::nullopt, false);
}

void ProductListViewController::updateCategoryButtons() {
    // Walks a copy of the chip list, since removing a chip changes the stack's own list during the
    // loop.
    for (const std::shared_ptr<ui::View>& chip : std::vector(categoryStackView->arrangedSubviews())) {
        categoryStackView->removeArrangedSubview(*chip);
        // Leaving the arranged list does not take a view out of the hierarchy; without this call
        // the old chips would stay visible under the new ones.
        chip->removeFromSuperview();
    }
    // No selection highlights "全部". If the selected id is missing from the categories, no chip is
    // highlighted.
    const std::optional<int64_t> selected = viewModel->selectedCategoryId;
    categoryStackView->addArrangedSubview(createCategoryButton("全部", std::nullopt, !selected));
    for (const ProductCategory& category : viewModel->categories)
        categoryStackView->addArrangedSubview(
            createCategoryButton(category.name, category.id, selected && *selected == category.id));
}

std::shared_ptr<ui::Button> ProductListViewController::createCategoryButton(const std::string& title,
                                                                            std::optional<int64_t> categoryId,
                                                                            bool isSelected) {
    auto chip = std::make_shared<ui::Button>(ui::ButtonType::System);
    chip->setTitle(title);
    chip->titleLabel().setFont(AppFonts::body());
    chip->layer().setCornerRadius(16);
    chip->setContentEdgeInsets({6, 14, 6, 14});
    chip->layer().setBorderColor(AppColors::cyberCyan());
    chip->setTintColor(isSelected ? AppColors::cyberCyan() : AppColors::textSecondary());
    chip->setBackgroundColor(isSelected ? AppColors::cyberCyan().withAlphaComponent(0.15) : ui::Color::clear());
    chip->layer().setBorderWidth(isSelected ? 1 : 0);
    chip->setSelected(isSelected);
    // Ids that do not fit a tag stand for all categories, as "全部" does.
    const int tag =
        categoryId && *categoryId >= 0 && *categoryId <= INT32_MAX ? static_cast<int>(*categoryId) : allCategoriesTag;
    // Id 0 keeps tag 0, distinct from the -1 of "全部"; an id of 3000000000 is above INT32_MAX and
    // so gets -1.
    chip->setTag(tag);
    // Held weakly because the controller owns the chip through the stack; a strong pointer in the
    // chip's action would keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    chip->addTarget(
        weakSelf, [this, tag](ui::Control&) { categoryTapped(tag); }, ui::ControlEvent::TouchUpInside);
    return chip;
}

// Turns the tag back into a category, -1 becoming no category, and keeps the searched keyword. The
// highlight is not touched here: it follows when a load succeeds and updateCategoryButtons
// rebuilds the chips.
void ProductListViewController::categoryTapped(int tag) {
    viewModel->selectCategory(tag == allCategoriesTag ? std::nullopt : std::optional<int64_t>(tag), searchedKeyword);
    // Reloaded straight after the model call, so the grid's row count matches the products the
    // model holds now.
    list.reload();
}

void ProductListViewController::searchButtonClicked(ui::SearchBar& bar) {
    bar.resignFirstResponder();
    const std::string text = bar.text();
    // An empty bar clears the keyword, which brings back the unfiltered query. The chosen category
    // is left as it is.
    searchedKeyword = text.empty() ? std::nullopt : std::optional(text);
    viewModel->loadProducts(searchedKeyword, true);
    list.reload();
}

// The chips and the same query again: the cards stay until page 1 replaces them.
void ProductListViewController::refreshData() {
    viewModel->loadCategories();
    // Unlike a search or a chip tap, no list.reload() follows here, so the rows on screen are left
    // alone while the request is out.
    viewModel->loadProducts(searchedKeyword, PageLoad::refresh);
}

void ProductListViewController::handleAddToCart(int64_t productId) {
    // insert reports false when the id is already in the set, so a second tap during a request is
    // dropped. Different products can still be added side by side.
    if (!addingProductIds.insert(productId).second) return;
    viewModel->addToCart(productId, 1, whileAlive(*this, [this, productId](bool added) {
                             // Erased before the result is looked at, so that a failed add frees
                             // the button for another try too.
                             addingProductIds.erase(productId);
                             if (added) Toast::showSuccess("已加入购物车", *view());
                         }));
}

// ---- Grid ----------------------------------------------------------------------------------------

int ProductListViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(viewModel->products.size());
}

std::shared_ptr<ui::CollectionViewCell> ProductListViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                 ui::IndexPath indexPath) {
    // The cast holds because TradeProductCell is the class registered under this identifier.
    auto cell = std::static_pointer_cast<TradeProductCell>(
        grid.dequeueReusableCell(TradeProductCell::reuseIdentifier, indexPath));
    const ProductItem* shown = ListBinding::row(viewModel->products, indexPath.item());
    if (!shown) {
        // No product stands behind this index. The cell may be a reused one, so its old handler is
        // cleared; otherwise a tap would add the product it showed before.
        cell->onAddToCart = nullptr;
        return cell;
    }
    const ProductItem& product = *shown;
    cell->configure(product);
    // Captures the id by value, not the product, because a later load may replace the products
    // while this cell is still on screen.
    cell->onAddToCart = whileAlive(*this, [this, productId = product.id] { handleAddToCart(productId); });
    return cell;
}

ui::Size ProductListViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    // Takes off both side insets and the gap, then halves the rest: a grid 390 wide gives (390 -
    // 24 - 8) / 2 = 179 for each card.
    return {(grid.bounds().width() - 2 * gridInset - gridColumnSpacing) / 2, productCardHeight};
}

void ProductListViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const ProductItem* product = ListBinding::row(viewModel->products, indexPath.item());
    // A tap whose index has no product behind it opens nothing. The product page is given the id
    // alone and loads its own data.
    if (!product) return;
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<ProductDetailViewController>(product->id), true);
}

void ProductListViewController::willDisplay(ui::CollectionView&, ui::CollectionViewCell&, ui::IndexPath indexPath) {
    // Tells the binding which card came into view, which drives paging: with 20 products, the last
    // four are indexes 16 to 19.
    list.willDisplay(indexPath.item());
}
