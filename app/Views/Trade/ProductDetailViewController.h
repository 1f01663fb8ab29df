#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/ScrollView.h"

class ErrorView;
class TradeViewModel;
struct ProductItem;

namespace ui {
class Button;
class Label;
class PageControl;
class StackView;
} // namespace ui

// One mall product: a paged carousel with its indicator, the price (the original one struck
// through when higher), the name, stock and sales, the description, and a bar with a quantity
// stepper, "加入购物车" and "立即购买", which adds to the cart and then opens the order
// confirmation. Nothing is sent before the product has arrived, nor while an add is out. A failed
// load shows "加载失败" with a retry in place of the page and its bar; a failed add, or a failed read
// of a product already shown, shows its error only. Shown again, the product is read again quietly.
class ProductDetailViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    explicit ProductDetailViewController(int64_t productId);
    ~ProductDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    void setupUI();
    void setupCards(ui::View& content);
    void setupBottomBar();
    void setupViewModel();
    void loadData();
    void updateUI();
    void setupImageCarousel(const ProductItem& product);
    void decreaseQuantity();
    void increaseQuantity();
    void addToCart();
    void buyNow();
    // Adds the chosen quantity; `then` runs once the cart took it.
    void addCurrentProduct(std::function<void()> then);

    int64_t productId;
    int currentQuantity = 1;
    bool isAdding = false;
    std::unique_ptr<TradeViewModel> viewModel;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ScrollView> imageCarousel;
    std::shared_ptr<ui::PageControl> pageControl;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originalPriceLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> stockLabel;
    std::shared_ptr<ui::Label> salesLabel;
    std::shared_ptr<ui::StackView> infoStackView;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::Label> quantityLabel;
    std::shared_ptr<ui::Button> cartButton;
    std::shared_ptr<ui::Button> buyButton;
};
