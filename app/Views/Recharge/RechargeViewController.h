#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/RechargeModels.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/LoadTicket.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class ErrorView;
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
// opens in the system browser. A balance not read yet shows as unknown ("--"); amounts that could
// not be had leave nothing to buy, so the failure and its retry take the page's place. Pulling the
// page, or coming back to it, loads the balance, the amounts and the methods again (coming back
// quietly), keeping the user's choices where they are still on offer. A choice that readies the
// confirm button, at the page's foot, scrolls it into view.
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
    void setupLoading();
    void renderPaymentMethods();
    std::shared_ptr<ui::Control> createPaymentRow(const PaymentMethodItem& method);
    void paymentRowTapped(int64_t methodId);
    void openExternalRechargePage();
    void updateConfirmButton();
    // Scrolls the page so that the confirm button, once it can be used, is in view.
    void revealConfirmButton();
    void confirmTapped();
    // The balance, the amounts and the methods.
    void loadRemoteData();
    void showAmounts(std::vector<RechargeAmountItem> offered);
    void showPaymentMethods(std::vector<PaymentMethodItem> methods);
    // A read of the load failed (a quiet one is not told).
    void noteFailure(std::optional<NetworkError>& slot, const NetworkError& error, bool quiet);
    // Once no read of the load is out: its failures, in one toast.
    void tellFailures();
    void purchaseReported(const RechargeOrderItem& order, const IAPPurchaseResult& result);
    void pollOrderUntilFinish(int64_t orderId);
    void pollTick(int64_t orderId, uint64_t ticket, uint64_t session);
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
    // Over the page while an order is created and bought.
    std::shared_ptr<LoadingView> loadingOverlay;
    // The amounts have been read: the page has something to buy (or says that nothing is offered).
    bool amountsKnown = false;
    // The failures of the latest load, until told.
    struct LoadFailures {
        std::optional<NetworkError> first;
        std::optional<NetworkError> balance;
        std::optional<NetworkError> amounts;
        std::optional<NetworkError> methods;
    };
    LoadFailures loadFailures;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> balanceCard;
    std::shared_ptr<ui::Label> balanceLabel;
    std::shared_ptr<ui::Label> amountHeading;
    // In the grid's place while no amount is on offer.
    std::shared_ptr<ui::Label> amountsNoticeLabel;
    std::shared_ptr<ui::CollectionView> coinCollectionView;
    std::shared_ptr<ui::LayoutConstraint> coinGridHeight;
    std::shared_ptr<ui::Label> paymentHeading;
    std::shared_ptr<ui::View> paymentMethodsView;
    std::shared_ptr<ui::StackView> paymentStackView;
    std::shared_ptr<ui::Button> confirmButton;
};
