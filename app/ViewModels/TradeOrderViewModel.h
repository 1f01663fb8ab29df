#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Models/CartModels.h"
#include "Models/CouponModels.h"
#include "Models/TradeOrderModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/PagedList.h"

// The mall's orders: the order list by status with its per-order actions, one order's details and
// payment, and the order confirmation's preview (the cart's selected lines, an address, a coupon
// and the points balance) with its submit. Each screen owns its own.
//
// A product bought at once from its page: the order holds that product alone, at this quantity.
struct BuyNowItem {
    int64_t productId = 0;
    int64_t quantity = 1;
};

// Money moves on a submit and on the order actions, so neither goes out twice at once: a submit
// while one is out is ignored, and so is a pay, cancel, refund or confirmation for an order that
// already has one of these out. An ignored call sends nothing and never calls its completion.
class TradeOrderViewModel : public BaseViewModel {
public:
    TradeOrderViewModel();
    ~TradeOrderViewModel() override;

    // The pages of the order list received since creation or the last refresh.
    std::vector<TradeOrderItem> orders;
    // The last order loaded or created, whichever came last.
    std::optional<TradeOrderItem> currentOrder;
    // Written only by loadAddresses.
    std::vector<AddressItem> addresses;
    // The unused coupons the user holds, as the coupon reply of the preview listed them.
    std::vector<CouponItem> coupons;
    bool hasMoreData = true;
    // The status filter of the last order load.
    std::optional<int64_t> currentStatus;

    // Set before the preview loads for a buy-now: the preview then takes that product's cart line
    // alone (selected or not) at the quantity bought; none takes the cart's selected lines.
    std::optional<BuyNowItem> buyNowItem;
    // The preview's state, replaced only by a successful reply of its own request.
    std::vector<OrderProductItem> previewProducts;
    std::optional<AddressItem> selectedAddress;
    // One of usableCoupons(), or none.
    std::optional<CouponItem> selectedCoupon;
    int64_t availablePoints = 0;
    // The points row deducts nothing: orders go out with 0 points.
    int64_t usedPoints = 0;

    // The preview's goods, and what is to be paid for them: goods minus the coupon's discount
    // minus the points, never below 0, in fen as the back end charges it.
    int64_t goodsFen() const;
    int64_t payableFen() const;
    // payableFen() in yuan.
    double orderTotal() const;
    // The held coupons that the goods qualify for (their minimum spend reached, of a known kind),
    // in the order received.
    std::vector<CouponItem> usableCoupons() const;
    // The user's choice at the coupon row: one of usableCoupons() by id, or none. It stands until
    // the goods no longer qualify for it.
    void chooseCoupon(std::optional<int64_t> couponId);
    int productCount() const;
    // None outside the preview's lines.
    std::optional<OrderProductItem> product(int index) const;

    // A refresh empties the list and starts from page 1 at once, dropping the reply of every load
    // still out; otherwise the next page (nothing while one is out). onLoading around it, then
    // onSuccess or onError.
    void loadOrders(std::optional<int64_t> status = std::nullopt, bool refresh = false);
    // onLoading around it; currentOrder replaced on success (onSuccess), kept on failure (onError).
    // The completion, when given, gets the outcome first.
    void loadOrderDetail(int64_t id, std::function<void(bool loaded)> completion = nullptr);
    // Sends the lines' product ids and quantities. onLoading around it; the completion gets the new
    // order (also kept as currentOrder) or none, before onSuccess or onError arrive.
    void createOrder(const std::vector<CartItem>& items, std::optional<int64_t> addressId,
                     std::optional<int64_t> couponId, int pointsUsed = 0,
                     std::function<void(std::optional<TradeOrderItem>)> completion = nullptr);
    // Pays from the balance. onLoading around it, then onSuccess or onError; the completion first.
    void payOrder(int64_t orderId, std::function<void(bool success)> completion = nullptr);
    // onUpdate only when the order is listed; onError on failure; the completion first.
    void cancelOrder(int64_t orderId, std::optional<std::string> reason = std::nullopt,
                     std::function<void(bool success)> completion = nullptr);
    // onSuccess or onError; the completion first.
    void applyRefund(int64_t orderId, std::string reason, std::function<void(bool success)> completion = nullptr);
    // onSuccess or onError; the completion first.
    void confirmReceive(int64_t orderId, std::function<void(bool success)> completion = nullptr);
    // Replaces `addresses` (onSuccess), else onError.
    void loadAddresses();
    // Four requests at once: the cart (its selected lines, or the buy-now product's line, become the
    // preview; onSuccess, or onError), the addresses (the default one, else the first), the coupons (the one marked
    // selected if the goods qualify for it, else the first they qualify for; chosen again when the
    // goods change) and the balance (its points). Only the cart reply notifies; the other three
    // fail silently.
    void loadOrderPreview();
    // Creates the order from the preview's lines with the selected address and coupon and 0 points.
    // After creation is reported, onSuccess once more; the completion gets the new order's id, or
    // none on failure, before any callback.
    void submitOrder(std::function<void(std::optional<int64_t> orderId)> completion = nullptr);
    bool isSubmitting() const { return submitting; }

    // The name of the order's status number; the record's own status text is not read.
    std::string statusText(const TradeOrderItem& order) const;

private:
    // Starts an action on one order unless one is out for it; false when it is.
    bool beginOrderAction(int64_t orderId);
    // Ends the action and reports its reply: onSuccess or onError, then the completion.
    void reportOrderAction(int64_t orderId, const Result<bool>& result, const std::function<void(bool)>& completion);

    int currentPage = 1;
    PagedList<TradeOrderItem> paging{orders, currentPage, hasMoreData};
    // Keeps the selected coupon one that the goods qualify for.
    void settleCoupon();

    bool submitting = false;
    // The user chose at the coupon row (a coupon or none): no automatic choice replaces it.
    bool couponChosenByUser = false;
    // A cart reply has filled the preview (and notified).
    bool cartArrived = false;
    std::set<int64_t> ordersInAction;
};
