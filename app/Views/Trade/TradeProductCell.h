#pragma once

#include <functional>
#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionReusableView.h"

struct ProductItem;

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

namespace ProductList {

// A product card of the grid: the product symbol with a "HOT" badge for hot products, the name,
// the price with the original price struck through when it is higher, the number sold and a cart
// button.
class TradeProductCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "TradeProductCell";

    TradeProductCell();
    ~TradeProductCell() override;

    void configure(const ProductItem& product);

    std::function<void()> onAddToCart;

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> hotBadge;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originalPriceLabel;
    std::shared_ptr<ui::Label> salesLabel;
    std::shared_ptr<ui::Button> addButton;
};

// The grid's paging footer. It is registered, but the grid gives footers no room, so it never shows.
class TradeLoadingFooterView : public ui::CollectionReusableView {
public:
    static constexpr const char* reuseIdentifier = "LoadingFooter";

    TradeLoadingFooterView();
    ~TradeLoadingFooterView() override;

    void startAnimating();
    void stopAnimating();

private:
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator;
};

} // namespace ProductList
