#pragma once

#include <cstdint>
#include <memory>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;
class PointsViewModel;
struct PointsProductItem;

namespace ui {
class Button;
class CollectionViewFlowLayout;
class Label;
class View;
} // namespace ui

// The points centre, "积分中心": a card with the user's points and the way to the points history,
// and a two-column grid of the products points buy (the first page). Selecting a product asks for
// confirmation and exchanges one; while an exchange is on its way another is not sent. The balance
// and the products load each time the screen is shown.
class PointsViewController : public ui::ViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegateFlowLayout {
public:
    // The height of a product card: the picture, two lines of name, the price, the stock and the
    // button, one under the other.
    static constexpr double productCardHeight = 280;

    PointsViewController();
    ~PointsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupBalanceCard();
    void setupProductGrid();
    void setupEmptyState();
    void setupViewModel();
    void loadData();
    void updateUI();
    // The grid, or the empty state when a load left no products.
    void showProducts();
    void confirmExchange(const PointsProductItem& product);
    void exchange(int64_t productId);
    void showRecords();

    std::unique_ptr<PointsViewModel> viewModel;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::View> balanceCardView;
    std::shared_ptr<ui::Label> balanceTitleLabel;
    std::shared_ptr<ui::Label> balanceValueLabel;
    std::shared_ptr<ui::Label> balanceDescLabel;
    std::shared_ptr<ui::Button> recordsButton;
    std::shared_ptr<ui::Label> sectionTitleLabel;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> collectionView;
    ListBinding list;
    bool isExchanging = false;
    // The first appearance follows the load of viewDidLoad; every later one loads again.
    bool hasAppeared = false;
};
