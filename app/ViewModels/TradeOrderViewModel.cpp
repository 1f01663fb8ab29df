/*
 * Runs the order list, the actions on single orders and the order confirmation, whose amounts are
 * worked out in whole fen. The preview's cart, address, coupon and balance replies may land in any
 * order. Whatever changes the goods, the coupon or the balance therefore settles the coupon first
 * where it is affected, then the points, since the points depend on what the coupon leaves to pay.
 * submitOrder sends that settled state through createOrder. Pay, cancel, refund and receipt share
 * one set of order ids, which admits one action per order at a time.
 */
#include "ViewModels/TradeOrderViewModel.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "Constants/AppConstants.h"
#include "Models/CouponMoney.h"
#include "Models/PointsMoney.h"
#include "Services/Endpoints/MallEndpoints.h"
#include "Services/Endpoints/MembershipEndpoints.h"

TradeOrderViewModel::TradeOrderViewModel() = default;

TradeOrderViewModel::~TradeOrderViewModel() = default;

// Each unit price becomes whole fen before it is multiplied, so no fractions build up over the
// lines: a price of 1990 fen at quantity 3 adds 5970. The clamp makes a negative quantity count as
// 0 and bounds the product for a huge one.
int64_t TradeOrderViewModel::goodsFen() const {
    int64_t goods = 0;
    for (const OrderProductItem& line : previewProducts)
        goods += CouponMoney::fenFromYuan(line.price) * std::clamp<int64_t>(line.quantity, 0, 1'000'000);
    return goods;
}

int64_t TradeOrderViewModel::dueBeforePointsFen() const {
    const int64_t goods = goodsFen();
    // A selected coupon that gives no discount for these goods counts as 0 here, while
    // couponDiscountFen passes the missing value on.
    const int64_t discount = selectedCoupon ? CouponMoney::discountFen(*selectedCoupon, goods).value_or(0) : 0;
    // A discount larger than the goods stops at 0: goods of 5970 less 1000 leave 4970, less 8000
    // leave 0.
    return std::max<int64_t>(goods - discount, 0);
}

int64_t TradeOrderViewModel::payableFen() const {
    return std::max<int64_t>(dueBeforePointsFen() - PointsMoney::fenOff(usedPoints, pointsPerYuan), 0);
}

bool TradeOrderViewModel::setUsePoints(bool use) {
    // Switching off is never refused. A balance reply that failed after an earlier one arrived
    // also refuses switching on, even though availablePoints still holds the old figure.
    const bool refused = use && (balanceReply != Reply::arrived || availablePoints <= 0);
    usePoints = use && !refused;
    settlePoints();
    // Sent for a refusal as well; the switch is then off, whatever it was before.
    notifyUpdate();
    return !refused;
}

// Call this after any change to the goods, the coupon, the balance, the rate or the switch, or
// usedPoints goes stale and a submit sends the stale number. If 497 points would cover what is
// due, a balance of 300 spends 300 and a balance of 800 spends 497. A negative balance counts as
// 0.
void TradeOrderViewModel::settlePoints() {
    usedPoints = usePoints ? std::min(std::max<int64_t>(availablePoints, 0),
                                      PointsMoney::pointsCovering(dueBeforePointsFen(), pointsPerYuan))
                           : 0;
}

// For display only: 5470 fen gives 54.7. Further sums belong on payableFen(), which stays exact.
double TradeOrderViewModel::orderTotal() const { return static_cast<double>(payableFen()) / 100.0; }

std::optional<int64_t> TradeOrderViewModel::couponDiscountFen() const {
    if (!selectedCoupon) return std::nullopt;
    return CouponMoney::discountFen(*selectedCoupon, goodsFen());
}

std::vector<CouponItem> TradeOrderViewModel::usableCoupons() const {
    const int64_t goods = goodsFen();
    // Taken once, so that every coupon is judged at the same instant.
    const core::Date now = core::Date::now();
    std::vector<CouponItem> usable;
    // discountFen returns an optional, and the test is whether it holds a value, not how large the
    // value is. The result depends on previewProducts, so it has to be asked for again once the
    // goods change.
    for (const CouponItem& coupon : coupons)
        if (!coupon.isUsed && CouponMoney::inForce(coupon, now) && CouponMoney::discountFen(coupon, goods))
            usable.push_back(coupon);
    return usable;
}

void TradeOrderViewModel::chooseCoupon(std::optional<int64_t> couponId) {
    // Set for a choice of none as well; otherwise the next settleCoupon would pick a coupon the
    // user had just removed.
    couponChosenByUser = true;
    selectedCoupon.reset();
    // An id that is not among the usable coupons leaves none selected.
    if (couponId) {
        for (const CouponItem& coupon : usableCoupons())
            if (coupon.id == *couponId) selectedCoupon = coupon;
    }
    settlePoints();
    notifyUpdate();
}

// Runs after both the cart and the coupon reply, because either may come last and the choice needs
// both. selectedCoupon is a copy, so it is first renewed from the list and dropped if no longer
// usable. An automatic choice follows only when nothing is left selected and the user has never
// chosen.
void TradeOrderViewModel::settleCoupon() {
    const std::vector<CouponItem> usable = usableCoupons();
    // The coupon selected, as the coupons now read give it; none once they no longer offer it.
    if (selectedCoupon) {
        const auto current = std::ranges::find(usable, selectedCoupon->id, &CouponItem::id);
        selectedCoupon = current == usable.end() ? std::nullopt : std::optional(*current);
    }
    if (selectedCoupon || couponChosenByUser) return;
    // The first usable coupon marked as selected wins, else the first usable one; with no usable
    // coupon the selection stays empty.
    auto chosen = std::ranges::find_if(usable, &CouponItem::isSelected);
    if (chosen == usable.end()) chosen = usable.begin();
    if (chosen != usable.end()) selectedCoupon = *chosen;
}

int TradeOrderViewModel::productCount() const { return static_cast<int>(previewProducts.size()); }

std::optional<OrderProductItem> TradeOrderViewModel::product(int index) const {
    // The bounds are checked before the cast below, which would turn a negative index into a huge
    // one.
    if (index < 0 || index >= productCount()) return std::nullopt;
    return previewProducts[static_cast<std::size_t>(index)];
}

std::string TradeOrderViewModel::statusText(const TradeOrderItem& order) const {
    return tradeOrderStatusName(order.status);
}

// ---- Order list and details ----------------------------------------------------------------------

void TradeOrderViewModel::loadOrders(std::optional<int64_t> status, bool refresh) {
    // This form never uses PageLoad::refresh; a caller that wants the rows to stay until page 1
    // arrives needs the other overload.
    loadOrders(status, refresh ? PageLoad::restart : PageLoad::next);
}

// The status given is not compared with currentStatus. Pass `restart` when it changes, since
// `next` would ask for a following page under the new status and add it to the old rows.
void TradeOrderViewModel::loadOrders(std::optional<int64_t> status, PageLoad load) {
    // The filter shown is the one of the list that loads: a next page refused keeps it.
    loadPage(paging, load, [this, status](int page, auto reply) {
        currentStatus = status;
        NetworkService::getTradeOrders(status, page, AppConstants::pageSize, std::move(reply));
    });
}

void TradeOrderViewModel::loadOrderDetail(int64_t id, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::getTradeOrderDetail(
        id, whileAlive<TradeOrderViewModel>(detailLoad.begin(
                [completion = std::move(completion)](TradeOrderViewModel& self, Result<TradeOrderItem> result) {
                    self.setLoading(false);
                    if (result) {
                        self.currentOrder = std::move(*result);
                        self.notifySuccess();
                    } else {
                        self.handleError(result.error());
                    }
                    // Moving the order out above leaves has_value() as it was, so this still tells
                    // success from failure.
                    if (completion) completion(result.has_value());
                })));
}

void TradeOrderViewModel::createOrder(const std::vector<CartItem>& items, std::optional<int64_t> addressId,
                                      std::optional<int64_t> couponId, int pointsUsed,
                                      std::function<void(std::optional<TradeOrderItem>)> completion) {
    setLoading(true);
    std::vector<Params> lines;
    lines.reserve(items.size());
    // Only the product id and quantity of each line are sent; the price and the selected flag in
    // the CartItem are not.
    for (const CartItem& item : items)
        lines.push_back(Params{{"product_id", item.productId}, {"quantity", item.quantity}});
    NetworkService::createOrder(
        std::move(lines), addressId, couponId, pointsUsed, std::nullopt,
        whileAlive<TradeOrderViewModel>(
            [completion = std::move(completion)](TradeOrderViewModel& self, Result<TradeOrderItem> result) {
                self.setLoading(false);
                std::optional<TradeOrderItem> created;
                if (result) {
                    // Copied first and moved after: currentOrder and the completion each need the
                    // order, and the reverse order would store an emptied one.
                    self.currentOrder = *result;
                    created = std::move(*result);
                    self.notifySuccess();
                } else {
                    self.handleError(result.error());
                }
                if (completion) completion(std::move(created));
            }));
}

// insert().second is false when the id is already in the set. While order 7 is being paid,
// cancelling 7 is turned down but cancelling 8 goes ahead. Each action that gets true here must
// erase the id when its reply comes, or that order accepts no further action.
bool TradeOrderViewModel::beginOrderAction(int64_t orderId) { return ordersInAction.insert(orderId).second; }

void TradeOrderViewModel::payOrder(int64_t orderId, std::function<void(bool)> completion) {
    // Checked before setLoading, so an ignored call does not switch loading on with no reply of
    // its own to switch it off.
    if (!beginOrderAction(orderId)) return;
    setLoading(true);
    NetworkService::payOrder(
        orderId, whileAlive<TradeOrderViewModel>(
                     [orderId, completion = std::move(completion)](TradeOrderViewModel& self, Result<bool> result) {
                         self.setLoading(false);
                         self.reportOrderAction(orderId, result, completion);
                     }));
}

// Handles its own reply instead of using reportOrderAction, because success is told with
// notifyUpdate, and only when the order is among the rows held. The row itself is not changed
// here, so its new status shows after the list is loaded again.
void TradeOrderViewModel::cancelOrder(int64_t orderId, std::optional<std::string> reason,
                                      std::function<void(bool)> completion) {
    if (!beginOrderAction(orderId)) return;
    NetworkService::cancelTradeOrder(
        orderId, std::move(reason),
        whileAlive<TradeOrderViewModel>(
            [orderId, completion = std::move(completion)](TradeOrderViewModel& self, Result<bool> result) {
                // Released before anything is reported, so the completion may start another action
                // on the same order.
                self.ordersInAction.erase(orderId);
                if (!result) self.handleError(result.error());
                else if (*result && std::ranges::find(self.orders, orderId, &TradeOrderItem::id) != self.orders.end())
                    self.notifyUpdate();
                if (completion) completion(result.value_or(false));
            }));
}

void TradeOrderViewModel::reportOrderAction(int64_t orderId, const Result<bool>& result,
                                            const std::function<void(bool)>& completion) {
    ordersInAction.erase(orderId);
    // This tests whether a reply came, not what it said. The back end's yes or no reaches the
    // caller through the completion alone, which gets false for a no and for an error alike.
    if (result) notifySuccess();
    else handleError(result.error());
    if (completion) completion(result.value_or(false));
}

// Shares the per-order guard with the other actions, and leaves the loading state alone, as
// confirmReceive does.
void TradeOrderViewModel::applyRefund(int64_t orderId, std::string reason, std::function<void(bool)> completion) {
    if (!beginOrderAction(orderId)) return;
    NetworkService::applyRefund(orderId, std::move(reason),
                                whileAlive<TradeOrderViewModel>([orderId, completion = std::move(completion)](
                                                                    TradeOrderViewModel& self, Result<bool> result) {
                                    self.reportOrderAction(orderId, result, completion);
                                }));
}

void TradeOrderViewModel::confirmReceive(int64_t orderId, std::function<void(bool)> completion) {
    if (!beginOrderAction(orderId)) return;
    NetworkService::confirmReceive(
        orderId, whileAlive<TradeOrderViewModel>(
                     [orderId, completion = std::move(completion)](TradeOrderViewModel& self, Result<bool> result) {
                         self.reportOrderAction(orderId, result, completion);
                     }));
}

// Fills the address list only; the confirmation's selectedAddress comes from loadSelectedAddress.
// There is no ticket, so with two loads out both replies are applied, in the order they arrive.
void TradeOrderViewModel::loadAddresses() {
    NetworkService::getAddresses(
        whileAlive<TradeOrderViewModel>([](TradeOrderViewModel& self, Result<std::vector<AddressItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.addresses = std::move(*result);
            self.notifySuccess();
        }));
}

// ---- Order confirmation ------------------------------------------------------------------------------

namespace {

// Builds a preview line from a cart line. Both ids are the product's, not the cart line's, and
// submitOrder later reads productId back. A cart line without its product record gets a general
// name and no image, but keeps its price and quantity.
OrderProductItem previewLine(const CartItem& line) {
    OrderProductItem item;
    item.id = line.productId;
    item.productId = line.productId;
    item.productName = line.product ? line.product->name : "商品";
    if (line.product) item.productImage = line.product->coverImage;
    item.price = line.price;
    item.quantity = line.quantity;
    return item;
}

} // namespace

void TradeOrderViewModel::loadOrderPreview() {
    NetworkService::getCart(whileAlive<TradeOrderViewModel>(
        cartLoad.begin([](TradeOrderViewModel& self, Result<std::vector<CartItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            std::vector<OrderProductItem> lines;
            // Read when the reply comes, not when the request goes out.
            if (self.buyNowItem) {
                auto bought = std::ranges::find(*result, self.buyNowItem->productId, &CartItem::productId);
                // A bought product missing from the cart reply leaves the preview empty; the
                // cart's other lines are not used in its place.
                if (bought != result->end()) {
                    lines.push_back(previewLine(*bought));
                    // The price comes from the cart line but the quantity from the purchase: with
                    // 5 in the cart and 2 bought at once, the preview shows 2.
                    lines.back().quantity = self.buyNowItem->quantity;
                }
            } else {
                for (const CartItem& line : *result)
                    if (line.isSelected) lines.push_back(previewLine(line));
            }
            self.previewProducts = std::move(lines);
            self.cartArrived = true;
            // The order matters: the coupon is judged against the lines just stored, and the
            // points against what that coupon leaves to pay.
            self.settleCoupon();
            self.settlePoints();
            self.notifySuccess();
        })));
    loadSelectedAddress(false);
    NetworkService::getCoupons(
        std::nullopt, whileAlive<TradeOrderViewModel>(couponsLoad.begin([](TradeOrderViewModel& self,
                                                                           Result<std::vector<CouponItem>>&& result) {
            // Recorded before the early return, so that a failure is noted too. The coupons of an
            // earlier good reply then stay as they are.
            const bool wasKnown = self.noteSideReply(self.couponsReply, result.has_value());
            if (!result) return;
            self.coupons.clear();
            for (CouponItem& coupon : *result)
                if (!coupon.isUsed) self.coupons.push_back(std::move(coupon));
            // Pairs the id with the discount because the same coupon can come back worth a
            // different amount, which changes the total although the id does not.
            const auto shownCoupon = [&self] {
                return std::pair(self.selectedCoupon ? std::optional(self.selectedCoupon->id) : std::nullopt,
                                 self.couponDiscountFen());
            };
            // selectedCoupon is still the old copy at this point, so this gives what was shown
            // even though `coupons` has already been replaced.
            const auto before = shownCoupon();
            self.settleCoupon();
            self.settlePoints();
            // The coupon goes out with the order: once the cart is shown, what is shown follows it.
            if (self.cartArrived && (shownCoupon() != before || !wasKnown)) self.notifyUpdate();
        })));
    NetworkService::getBalance(whileAlive<TradeOrderViewModel>(balanceLoad.begin([](TradeOrderViewModel& self,
                                                                                    Result<BalanceInfoItem> result) {
        const bool wasKnown = self.noteSideReply(self.balanceReply, result.has_value());
        if (!result) return;
        // Kept for the comparison below, which spares listeners an update when a repeated balance
        // reply changes neither figure.
        const int64_t pointsBefore = self.availablePoints;
        const int64_t usedBefore = self.usedPoints;
        self.availablePoints = result->points;
        // A missing, zero or negative rate keeps the one in use, so the points sums never get a
        // rate from the reply that is not above 0.
        if (result->pointsPerYuan && *result->pointsPerYuan > 0) self.pointsPerYuan = *result->pointsPerYuan;
        self.settlePoints();
        // The points row offers what the balance holds: once the cart is shown, it follows it.
        if (self.cartArrived && (!wasKnown || pointsBefore != self.availablePoints || usedBefore != self.usedPoints))
            self.notifyUpdate();
    })));
}

// The return value tells the caller whether this part was known before. On a first arrival, or the
// first after a failure, it is false, and the caller notifies even if the figures are unchanged,
// since a row that was unknown now has an answer.
bool TradeOrderViewModel::noteSideReply(Reply& reply, bool arrived) {
    const bool wasKnown = reply == Reply::arrived;
    reply = arrived ? Reply::arrived : Reply::failed;
    // What a failed reply brings is not known: once the cart is shown, the rows say so.
    if (!arrived && cartArrived) notifyUpdate();
    return wasKnown;
}

void TradeOrderViewModel::loadSelectedAddress(bool notify) {
    NetworkService::getAddresses(whileAlive<TradeOrderViewModel>(
        addressLoad.begin([notify](TradeOrderViewModel& self, Result<std::vector<AddressItem>>&& result) {
            if (!result) return;
            const bool had = self.selectedAddress.has_value();
            // The address the user chose, as the list holds it now (edited on the address list, say);
            // deleted there, the choice goes with it and the default one is taken.
            auto chosen = result->end();
            // Matched by id, so an edited address comes back with its new contents.
            if (self.addressChosenByUser && self.selectedAddress)
                chosen = std::ranges::find(*result, self.selectedAddress->id, &AddressItem::id);
            if (chosen == result->end()) {
                // Reached when the user chose nothing or the chosen address is gone. Clearing the
                // flag lets later replies follow the default address again.
                self.addressChosenByUser = false;
                chosen = std::ranges::find_if(*result, &AddressItem::isDefault);
                if (chosen == result->end()) chosen = result->begin();
            }
            self.selectedAddress = chosen == result->end() ? std::nullopt : std::optional(*chosen);
            // Once notifying is allowed, silence is kept only when there was no address before and
            // there is none now; the same address coming back still notifies.
            if ((notify || self.cartArrived) && (had || self.selectedAddress)) self.notifyUpdate();
        })));
}

void TradeOrderViewModel::chooseAddress(const AddressItem& address) {
    // A read of the addresses out now began before the choice: the list it brings may not hold it yet.
    addressLoad.cancel();
    // Makes later address replies look this one up by id instead of going back to the default.
    addressChosenByUser = true;
    selectedAddress = address;
    notifyUpdate();
}

void TradeOrderViewModel::reloadAddressIfNone() {
    // Asks for onUpdate outright, so the address is announced even if the cart has not arrived
    // yet.
    if (!selectedAddress) loadSelectedAddress(true);
}

void TradeOrderViewModel::submitOrder(std::function<void(std::optional<int64_t>)> completion) {
    if (submitting || !cartArrived) return;
    // Set before the request goes out and cleared in createOrder's completion, which runs for
    // success and failure alike, so a failed submit can be tried again.
    submitting = true;
    std::vector<CartItem> items;
    items.reserve(previewProducts.size());
    for (const OrderProductItem& line : previewProducts) {
        CartItem item;
        // createOrder takes cart items, so the preview lines are turned back into them; a line
        // without a product id is sent as 0.
        item.id = line.productId.value_or(0);
        item.productId = line.productId.value_or(0);
        item.quantity = line.quantity;
        item.price = line.price;
        item.isSelected = true;
        items.push_back(std::move(item));
    }
    createOrder(items, selectedAddress ? std::optional(selectedAddress->id) : std::nullopt,
                selectedCoupon ? std::optional(selectedCoupon->id) : std::nullopt,
                static_cast<int>(std::min<int64_t>(usedPoints, std::numeric_limits<int>::max())),
                // createOrder drops its reply once this view model is gone, so `this` is alive here.
                [this, completion = std::move(completion)](std::optional<TradeOrderItem> order) {
                    // Cleared before notifying, so a listener that asks isSubmitting() from the
                    // callback gets false.
                    submitting = false;
                    notifySuccess();
                    if (completion) completion(order ? std::optional(order->id) : std::nullopt);
                });
}
