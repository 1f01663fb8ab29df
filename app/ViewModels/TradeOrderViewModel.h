#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Models/CartModels.h"
#include "Models/CouponModels.h"
#include "Constants/AppConstants.h"
#include "Models/TradeOrderModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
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
class TradeOrderViewModel : public PagingViewModel {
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
    // How far the preview's coupon and balance replies have come: until one has arrived, what it
    // brings (the coupons held, the points available) is not known, and a failed one leaves it so.
    enum class Reply { awaited, arrived, failed };
    Reply couponsReply = Reply::awaited;
    Reply balanceReply = Reply::awaited;
    // The points the order spends, kept in step by the view model: none while the points switch is
    // off; while it is on, as many of availablePoints as cover what is left after the coupon.
    int64_t usedPoints = 0;
    // Points that make a yuan: the balance reply's rate when it gives one.
    int64_t pointsPerYuan = AppConstants::pointsPerYuan;

    // The preview's goods, and what is to be paid for them: goods minus the coupon's discount
    // minus what the points take off, never below 0, in fen as the back end charges it.
    int64_t goodsFen() const;
    int64_t payableFen() const;
    // The address chosen at the address row; it stands against a later address reply, which gives it
    // as the list holds it then, or, when the list no longer holds it, the default one. onUpdate.
    void chooseAddress(const AddressItem& address);
    // Only while no address is selected: the addresses again, and the default one (else the first)
    // selected, with onUpdate; a failure says nothing.
    void reloadAddressIfNone();
    // The points switch. Turning it on is refused (false) while no points are available, or while
    // the balance is not known.
    bool setUsePoints(bool use);
    bool usesPoints() const { return usePoints; }
    // payableFen() in yuan.
    double orderTotal() const;
    // What the selected coupon takes off the preview's goods, in fen; none without one.
    std::optional<int64_t> couponDiscountFen() const;
    // The held coupons that the goods qualify for (their minimum spend reached, of a known kind) and
    // that are in force now (started, not ended), in the order received.
    std::vector<CouponItem> usableCoupons() const;
    // The user's choice at the coupon row: one of usableCoupons() by id, or none. It stands, as the
    // coupons read later give it, until it is no longer one of them.
    void chooseCoupon(std::optional<int64_t> couponId);
    int productCount() const;
    // None outside the preview's lines.
    std::optional<OrderProductItem> product(int index) const;

    // A refresh empties the list and starts from page 1 at once, dropping the reply of every load
    // still out; otherwise the next page (nothing while one is out). onLoading around it, then
    // onSuccess or onError.
    void loadOrders(std::optional<int64_t> status = std::nullopt, bool refresh = false);
    // The same, told how: `restart` (another status: the rows go at once), `refresh` (the same
    // status again: the rows stay until page 1 replaces them, and a failure keeps them) or `next`.
    void loadOrders(std::optional<int64_t> status, PageLoad load);
    // onLoading around it; currentOrder replaced on success (onSuccess), kept on failure (onError).
    // The completion, when given, gets the outcome first. A later load drops the reply of one still
    // out (neither it nor its completion runs).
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
    // Four requests at once (a later preview drops the replies of the one before): the cart (its selected lines, or the buy-now product's line, become the
    // preview; onSuccess, or onError), the addresses (the default one, else the first), the coupons (the one marked
    // selected if the goods qualify for it, else the first they qualify for; chosen again when the
    // goods change) and the balance (its points and rate). The cart reply notifies, and so does a
    // coupon or balance reply after it that changes what is shown, or that failed (what it brings
    // stays not known); the other three fail without onError.
    void loadOrderPreview();
    // Creates the order from the preview's lines with the selected address, coupon and usedPoints.
    // After creation is reported, onSuccess once more; the completion gets the new order's id, or
    // none on failure, before any callback. Nothing is sent, and the completion is not called,
    // before a cart reply has filled the preview: lines not had are no order of nothing.
    void submitOrder(std::function<void(std::optional<int64_t> orderId)> completion = nullptr);
    bool isSubmitting() const { return submitting; }
    // A cart reply has filled the preview: its lines and amounts are the cart's.
    bool previewLoaded() const { return cartArrived; }

    // The name of the order's status number; the record's own status text is not read.
    std::string statusText(const TradeOrderItem& order) const;

private:
    // Starts an action on one order unless one is out for it; false when it is.
    bool beginOrderAction(int64_t orderId);
    // Ends the action and reports its reply: onSuccess or onError, then the completion.
    void reportOrderAction(int64_t orderId, const Result<bool>& result, const std::function<void(bool)>& completion);

    int currentPage = 1;
    PagedList<TradeOrderItem> paging{orders, currentPage, hasMoreData};
    // The latest read of an order's detail wins: the reply of an earlier one is dropped.
    LoadTicket detailLoad;
    // The addresses' default one (else the first) becomes the selected address, unless the user
    // chose one; `notify` (or a preview already shown) sends onUpdate when that changed it.
    void loadSelectedAddress(bool notify);
    // Records how the coupon or balance reply of the preview came (onUpdate for a failed one once
    // the cart is shown); true when one had arrived before.
    bool noteSideReply(Reply& reply, bool arrived);
    // Keeps the selected coupon one that the goods qualify for.
    void settleCoupon();
    // What is to be paid before points, in fen.
    int64_t dueBeforePointsFen() const;
    // Keeps usedPoints in step with the switch, the points held and what is due.
    void settlePoints();

    bool submitting = false;
    // The user chose at the coupon row (a coupon or none): no automatic choice replaces it.
    bool couponChosenByUser = false;
    // A cart reply has filled the preview (and notified).
    bool cartArrived = false;
    bool usePoints = false;
    bool addressChosenByUser = false;
    std::set<int64_t> ordersInAction;
    // The latest read of each of the preview's parts wins.
    LoadTicket cartLoad;
    LoadTicket couponsLoad;
    LoadTicket balanceLoad;
    LoadTicket addressLoad;
};
