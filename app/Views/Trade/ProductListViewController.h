#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;
class TradeViewModel;

namespace ui {
class Button;
class GradientLayer;
class RefreshControl;
class ScrollView;
class StackView;
} // namespace ui

// The mall, "商城": a search bar, category chips starting with "全部" and a two-column grid of
// products with pull-to-refresh and endless paging. A card's cart button adds one piece; a card
// opens the product page. One page is asked for at a time; a search or a chip starts the list
// again and whatever an earlier query still sends back is dropped. A pull, and showing the screen
// again (quietly), read the chips and page 1 of the same query again, the cards staying until it
// replaces them.
// The keyword last searched holds for every page, chip and pull until the next search, whatever
// the bar shows meanwhile.
class ProductListViewController : public ui::ViewController,
                                  public ui::SearchBarDelegate,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout {
public:
    ProductListViewController();
    ~ProductListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void searchButtonClicked(ui::SearchBar& searchBar) override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void willDisplay(ui::CollectionView& collectionView, ui::CollectionViewCell& cell,
                     ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void loadInitialData();
    void updateCategoryButtons();
    std::shared_ptr<ui::Button> createCategoryButton(const std::string& title, std::optional<int64_t> categoryId,
                                                     bool isSelected);
    void categoryTapped(int tag);
    void refreshData();
    void handleAddToCart(int64_t productId);

    std::unique_ptr<TradeViewModel> viewModel;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::ScrollView> categoryScrollView;
    std::shared_ptr<ui::StackView> categoryStackView;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    ListBinding list;
    // The keyword of the list shown: the bar's text at the last search (none for an empty one).
    std::optional<std::string> searchedKeyword;
    // Products whose add to the cart is out: another tap on their card's button is ignored.
    std::set<int64_t> addingProductIds;
};
