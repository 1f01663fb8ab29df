#pragma once

#include <memory>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class TradeOrderViewModel;
struct BuyNowItem;

namespace ui {
class Button;
class Label;
} // namespace ui

// The last step before an order: the shipping address, the products, the coupon, the points row
// and the payable amount, with "提交订单" below. Everything comes from the server: the cart's lines
// that it marks selected, or for a buy-now the bought product's line alone at the quantity bought.
// A created order replaces this screen with the order list. One tap makes one order: taps while a
// submit is out are ignored. A cart that could not be read says why with a retry in the page's
// place, and nothing can be ordered until its lines are had; shown again (back from the address
// list), the preview is read again quietly.
class OrderConfirmViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    OrderConfirmViewController();
    // A buy-now: the order holds that product alone.
    explicit OrderConfirmViewController(const BuyNowItem& buyNowItem);
    ~OrderConfirmViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    enum Section { addressSection, productsSection, couponSection, pointsSection, sectionCount };

    void setupUI();
    void setupViewModel();
    void loadData();
    void updateTotal();
    void submitOrder();
    // The address row: the address list, to choose an address or add one.
    void chooseAddress();
    // The coupon row: the usable coupons to choose from, or none.
    void chooseCoupon();
    // Puts the order list in this screen's place.
    void showOrderList();

    std::unique_ptr<TradeOrderViewModel> viewModel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::Label> totalLabel;
    std::shared_ptr<ui::Label> totalAmountLabel;
    std::shared_ptr<ui::Button> submitButton;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
