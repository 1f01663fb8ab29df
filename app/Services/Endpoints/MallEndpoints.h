#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/CartModels.h"
#include "Models/CouponModels.h"
#include "Models/MallModels.h"
#include "Models/TradeOrderModels.h"
#include "Services/NetworkService.h"

// The goods mall under /trade: products and categories, the cart, trade orders, the address book
// and coupons. Every list is a plain array, also where "page" and "page_size" go out.
//
// The mall's order operations carry "Trade" in their names: the profile's order list under /order
// has operations of the same purpose (getOrders, getOrderDetail, cancelOrder).
namespace NetworkService {

void getProducts(std::optional<int64_t> categoryId, std::optional<std::string> keyword, int page, int pageSize,
                 std::optional<std::string> sortBy, Completion<std::vector<ProductItem>> completion);
// Page 1 of 20.
inline void getProducts(std::optional<int64_t> categoryId, std::optional<std::string> keyword,
                        std::optional<std::string> sortBy, Completion<std::vector<ProductItem>> completion) {
    getProducts(categoryId, std::move(keyword), 1, 20, std::move(sortBy), std::move(completion));
}
void getProductDetail(int64_t id, Completion<ProductItem> completion);
void getProductCategories(Completion<std::vector<ProductCategory>> completion);

void getCart(Completion<std::vector<CartItem>> completion);
void addToCart(int64_t productId, int quantity, Completion<bool> completion);
// `itemId` is the cart line's own id.
void updateCartItem(int64_t itemId, int quantity, Completion<bool> completion);
void removeCartItem(int64_t itemId, Completion<bool> completion);
void clearCart(Completion<bool> completion);

// `items`: one dictionary per line ("product_id", "quantity"), sent unchanged. "points_used" is
// always sent; the address, coupon and remark only when given.
void createOrder(std::vector<Params> items, std::optional<int64_t> addressId, std::optional<int64_t> couponId,
                 int pointsUsed, std::optional<std::string> remark, Completion<TradeOrderItem> completion);
// No points used: "points_used" goes out as 0.
inline void createOrder(std::vector<Params> items, std::optional<int64_t> addressId, std::optional<int64_t> couponId,
                        std::optional<std::string> remark, Completion<TradeOrderItem> completion) {
    createOrder(std::move(items), addressId, couponId, 0, std::move(remark), std::move(completion));
}
void payOrder(int64_t orderId, std::string payMethod, Completion<bool> completion);
// Pays from the balance.
inline void payOrder(int64_t orderId, Completion<bool> completion) {
    payOrder(orderId, "balance", std::move(completion));
}
// The mall's cancelOrder. Without a reason the body is an empty JSON object.
void cancelTradeOrder(int64_t orderId, std::optional<std::string> reason, Completion<bool> completion);
void applyRefund(int64_t orderId, std::string reason, Completion<bool> completion);
void confirmReceive(int64_t orderId, Completion<bool> completion);
// The mall's getOrders.
void getTradeOrders(std::optional<int64_t> status, int page, int pageSize,
                    Completion<std::vector<TradeOrderItem>> completion);
// Page 1 of 20.
inline void getTradeOrders(std::optional<int64_t> status, Completion<std::vector<TradeOrderItem>> completion) {
    getTradeOrders(status, 1, 20, std::move(completion));
}
// The mall's getOrderDetail: one trade order from /trade/orders/{id}.
void getTradeOrderDetail(int64_t id, Completion<TradeOrderItem> completion);

void getAddresses(Completion<std::vector<AddressItem>> completion);
void createAddress(std::string name, std::string phone, std::string province, std::string city, std::string district,
                   std::string detail, bool isDefault, Completion<AddressItem> completion);
// Not the default address.
inline void createAddress(std::string name, std::string phone, std::string province, std::string city,
                          std::string district, std::string detail, Completion<AddressItem> completion) {
    createAddress(std::move(name), std::move(phone), std::move(province), std::move(city), std::move(district),
                  std::move(detail), false, std::move(completion));
}
void updateAddress(int64_t id, std::string name, std::string phone, std::string province, std::string city,
                   std::string district, std::string detail, bool isDefault, Completion<bool> completion);
void deleteAddress(int64_t id, Completion<bool> completion);
void setDefaultAddress(int64_t id, Completion<bool> completion);

// The user's coupons without a status; the coupons that can be received with "available".
void getCoupons(std::optional<std::string> status, Completion<std::vector<CouponItem>> completion);
void receiveCoupon(int64_t couponId, Completion<bool> completion);

} // namespace NetworkService
