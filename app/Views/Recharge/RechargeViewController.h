#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/RechargeModels.h"
#include "ViewModels/LoadTicket.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class LoadingView;
struct IAPPurchaseResult;

namespace core {
class Timer;
}

namespace ui {
class Button;
class LayoutConstraint;
class Control;
class Label;
class RefreshControl;
class ScrollView;
class StackView;
} // namespace ui

// The recharge centre, "充值中心": the balance counted in coins (a hundredth of a yuan each, as the
// grid sells them), the amounts the back end offers as a grid and the payment methods. With an amount and a store method chosen, the confirm button creates a
// recharge order, buys its coin product in the store and then asks for the order's state every
// 2 s until the coins are credited, the order fails or a minute has passed; the balance is read
// again once credited. Methods other than the store are paid on the web recharge centre, which
// opens in the system browser. A balance that could not be read shows as unknown ("--") with the
// failure; pulling the page loads the balance, the amounts and the methods again, keeping the
// user's choices where they are still on offer.
class RechargeViewController : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double pollInterval = 2.0;
    static constexpr int pollTickLimit = 30;

    RechargeViewController();
    ~RechargeViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

    // A store method: its name, lower-cased, mentions "apple" or "iap".
    static bool isStoreMethod(const PaymentMethodItem& method);
    // The web recharge centre: the API base without "/api/v1", then "/cs/recharge".
    static std::string externalRechargeAddress(const std::string& baseURL);

private:
    void setupUI();
    void setupScrollView();
    void setupBalanceCard();
    void setupCoinPackages();
    void setupPaymentMethods();
    void setupConfirmButton();
    void renderPaymentMethods();
    std::shared_ptr<ui::Control> createPaymentRow(const PaymentMethodItem& method);
    void paymentRowTapped(int64_t methodId);
    void openExternalRechargePage();
    void updateConfirmButton();
    void confirmTapped();
    // The balance, the amounts and the methods. `pulled`: the pull shows the load, not the overlay.
    void loadRemoteData(bool pulled = false);
    void purchaseReported(const RechargeOrderItem& order, const IAPPurchaseResult& result);
    void pollOrderUntilFinish(int64_t orderId);
    void pollTick(int64_t orderId, uint64_t ticket);
    void statusArrived(uint64_t ticket, int64_t orderId, const RechargeOrderItem& order);
    void stopPolling();
    void showBalance(double balance);
    LoadingView& loadingView();
    // The grid's height for `amountCount` amounts, three to a row (one row while there are none).
    static double gridHeight(std::size_t amountCount);

    std::vector<RechargeAmountItem> amounts;
    std::vector<PaymentMethodItem> paymentMethods;
    std::optional<RechargeAmountItem> selectedAmount;
    std::optional<PaymentMethodItem> selectedPayment;
    std::shared_ptr<core::Timer> pollingTimer;
    // The running poll: a status reply of a poll that has ended or been replaced is not this one's.
    LoadTicket poll;
    int pollTicks = 0;
    std::shared_ptr<LoadingView> loadingOverlay;
    // The latest load wins: the replies of a load that a later one replaced change nothing.
    LoadTicket load;
    // The latest read of the balance wins, a load's or the one after a credited order.
    LoadTicket balanceRead;
    // A load of the latest chain covers the page: the latest one's end takes the overlay away.
    bool loadShowsOverlay = false;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> balanceCard;
    std::shared_ptr<ui::Label> balanceLabel;
    std::shared_ptr<ui::Label> amountHeading;
    // In the grid's place while it holds no amount: none on offer, or a load that failed.
    std::shared_ptr<ui::Label> amountsNoticeLabel;
    std::shared_ptr<ui::CollectionView> coinCollectionView;
    std::shared_ptr<ui::LayoutConstraint> coinGridHeight;
    std::shared_ptr<ui::Label> paymentHeading;
    std::shared_ptr<ui::View> paymentMethodsView;
    std::shared_ptr<ui::StackView> paymentStackView;
    std::shared_ptr<ui::Button> confirmButton;
};
