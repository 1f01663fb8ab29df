#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ViewModels/LoadTicket.h"
#include "Views/Common/ListBinding.h"
#include "Views/Points/PointsProduct.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class CollectionViewFlowLayout;
class Label;
} // namespace ui

// The points mall the Me tab opens, "积分商城": the user's points, a two-column grid of products
// and, after a confirmation, the redemption of one. It talks to the back end itself
// ("/points/balance", "/points/products", "/points/redeem") in the system's own look. A reply that
// a later load of the same kind supersedes is dropped; shown again, the page is read again quietly.
// A redemption ignores further ones until it is answered, and one the back end answers with false
// is refused, not done; one taken reads the page again. No products, or a list that failed while
// none show (with a retry), show a placeholder over the grid.
class PointsMallViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout {
public:
    PointsMallViewController();
    ~PointsMallViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void loadCurrentPoints();
    void loadProducts();
    void confirmRedeem(const PointsMall::PointsProduct& product);
    void redeemProduct(int64_t productId);

    std::shared_ptr<ui::Label> pointsLabel;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    std::vector<PointsMall::PointsProduct> products;
    // The latest read of the balance wins: the reply of an earlier one is dropped.
    LoadTicket pointsLoad;
    bool isRedeeming = false;
};
