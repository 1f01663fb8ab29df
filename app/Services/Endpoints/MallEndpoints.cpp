/*
 * Turns each mall operation into one HTTP request under /trade and passes the outcome to the
 * caller's completion. Calls that return records go through request with a reader for the model,
 * wrapped in listOf when the reply is an array; calls that only report success go through
 * requestSimple and end in a bool. Nothing is cached here, so after a change that ends in a bool
 * the caller has to use the matching getter to see the new cart, order or address book.
 */
#include "Services/Endpoints/MallEndpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

void getProducts(std::optional<int64_t> categoryId, std::optional<std::string> keyword, int page, int pageSize,
                 std::optional<std::string> sortBy, Completion<std::vector<ProductItem>> completion) {
    // Paging is sent on every call, with page and pageSize passed on unchecked. The filters are
    // appended only when they hold a value, so category 5 on page 2 of 20 with no keyword or
    // sorting sends page=2, page_size=20 and category_id=5, with no empty keys for the rest.
    Params params{{"page", page}, {"page_size", pageSize}};
    addIfPresent(params, "category_id", categoryId);
    addIfPresent(params, "keyword", std::move(keyword));
    addIfPresent(params, "sort_by", std::move(sortBy));
    request<std::vector<ProductItem>>("/trade/products", "GET", std::move(params), listOf(readProductItem),
                                      std::move(completion));
}

void getProductDetail(int64_t id, Completion<ProductItem> completion) {
    request<ProductItem>("/trade/products/" + std::to_string(id), "GET", std::nullopt, readProductItem,
                         std::move(completion));
}

void getProductCategories(Completion<std::vector<ProductCategory>> completion) {
    request<std::vector<ProductCategory>>("/trade/categories", "GET", std::nullopt, listOf(readProductCategory),
                                          std::move(completion));
}

void getCart(Completion<std::vector<CartItem>> completion) {
    request<std::vector<CartItem>>("/trade/cart", "GET", std::nullopt, listOf(readCartItem), std::move(completion));
}

// The completion gets a bool and not the cart line, so getCart must be called before
// updateCartItem or removeCartItem can address the line by its id. A product id passed to those
// two would compile just as well.
void addToCart(int64_t productId, int quantity, Completion<bool> completion) {
    requestSimple("/trade/cart", "POST", Params{{"product_id", productId}, {"quantity", quantity}},
                  std::move(completion));
}

// The quantity goes out as given, zero included; dropping a line has its own call, removeCartItem.
void updateCartItem(int64_t itemId, int quantity, Completion<bool> completion) {
    requestSimple("/trade/cart/" + std::to_string(itemId), "PUT", Params{{"quantity", quantity}},
                  std::move(completion));
}

void removeCartItem(int64_t itemId, Completion<bool> completion) {
    requestSimple("/trade/cart/" + std::to_string(itemId), "DELETE", std::nullopt, std::move(completion));
}

void clearCart(Completion<bool> completion) {
    requestSimple("/trade/cart/clear", "POST", std::nullopt, std::move(completion));
}

void createOrder(std::vector<Params> items, std::optional<int64_t> addressId, std::optional<int64_t> couponId,
                 int pointsUsed, std::optional<std::string> remark, Completion<TradeOrderItem> completion) {
    // Wraps the order lines in a single list value so that they travel as a nested array under
    // "items". Two lines for products 7 and 9 become "items": [{"product_id": 7, "quantity": 2},
    // {"product_id": 9, "quantity": 1}].
    ParamValue::List lines;
    lines.reserve(items.size());
    // Each dictionary is moved out, which leaves the elements of items moved-from; items must not
    // be read after this loop. With no items the list stays empty and the "items" key is still
    // sent.
    for (Params& line : items) lines.emplace_back(std::move(line));
    Params params{{"items", std::move(lines)}, {"points_used", pointsUsed}};
    addIfPresent(params, "address_id", addressId);
    addIfPresent(params, "coupon_id", couponId);
    addIfPresent(params, "remark", std::move(remark));
    request<TradeOrderItem>("/trade/orders", "POST", std::move(params), readTradeOrderItem, std::move(completion));
}

// Paying is a separate step after createOrder, which takes no pay method; its reply is the order
// whose id belongs here.
void payOrder(int64_t orderId, std::string payMethod, Completion<bool> completion) {
    requestSimple("/trade/orders/" + std::to_string(orderId) + "/pay", "POST",
                  Params{{"pay_method", std::move(payMethod)}}, std::move(completion));
}

void cancelTradeOrder(int64_t orderId, std::optional<std::string> reason, Completion<bool> completion) {
    // Passed on even when it stays empty, unlike the std::nullopt in confirmReceive, because that
    // is what makes the body an empty object and not a missing one.
    Params params;
    addIfPresent(params, "reason", std::move(reason));
    requestSimple("/trade/orders/" + std::to_string(orderId) + "/cancel", "POST", std::move(params),
                  std::move(completion));
}

// The reason is required by the signature here, while cancelTradeOrder can go without one.
void applyRefund(int64_t orderId, std::string reason, Completion<bool> completion) {
    requestSimple("/trade/orders/" + std::to_string(orderId) + "/refund", "POST", Params{{"reason", std::move(reason)}},
                  std::move(completion));
}

void confirmReceive(int64_t orderId, Completion<bool> completion) {
    requestSimple("/trade/orders/" + std::to_string(orderId) + "/confirm", "POST", std::nullopt, std::move(completion));
}

// The status is a number here, whereas getCoupons filters by text. Without one the key is left
// out, so the request does not narrow the list by status.
void getTradeOrders(std::optional<int64_t> status, int page, int pageSize,
                    Completion<std::vector<TradeOrderItem>> completion) {
    Params params{{"page", page}, {"page_size", pageSize}};
    addIfPresent(params, "status", status);
    request<std::vector<TradeOrderItem>>("/trade/orders", "GET", std::move(params), listOf(readTradeOrderItem),
                                         std::move(completion));
}

void getTradeOrderDetail(int64_t id, Completion<TradeOrderItem> completion) {
    request<TradeOrderItem>("/trade/orders/" + std::to_string(id), "GET", std::nullopt, readTradeOrderItem,
                            std::move(completion));
}

void getAddresses(Completion<std::vector<AddressItem>> completion) {
    request<std::vector<AddressItem>>("/trade/addresses", "GET", std::nullopt, listOf(readAddressItem),
                                      std::move(completion));
}

namespace {

// Builds the body shared by createAddress and updateAddress, so a field added here reaches both.
// All seven keys go out each time, and an empty string is sent as an empty string. The first six
// parameters have the same type, so the compiler will not notice two swapped arguments.
Params addressParams(std::string name, std::string phone, std::string province, std::string city, std::string district,
                     std::string detail, bool isDefault) {
    return Params{{"name", std::move(name)}, {"phone", std::move(phone)},       {"province", std::move(province)},
                  {"city", std::move(city)}, {"district", std::move(district)}, {"detail", std::move(detail)},
                  {"is_default", isDefault}};
}

} // namespace

void createAddress(std::string name, std::string phone, std::string province, std::string city, std::string district,
                   std::string detail, bool isDefault, Completion<AddressItem> completion) {
    request<AddressItem>("/trade/addresses", "POST",
                         addressParams(std::move(name), std::move(phone), std::move(province), std::move(city),
                                       std::move(district), std::move(detail), isDefault),
                         readAddressItem, std::move(completion));
}

// Sends the whole address, not just the changed fields, so the caller must fill in the current
// values of the others. That includes isDefault: passing false for the default address sends
// "is_default" as false.
void updateAddress(int64_t id, std::string name, std::string phone, std::string province, std::string city,
                   std::string district, std::string detail, bool isDefault, Completion<bool> completion) {
    requestSimple("/trade/addresses/" + std::to_string(id), "PUT",
                  addressParams(std::move(name), std::move(phone), std::move(province), std::move(city),
                                std::move(district), std::move(detail), isDefault),
                  std::move(completion));
}

void deleteAddress(int64_t id, Completion<bool> completion) {
    requestSimple("/trade/addresses/" + std::to_string(id), "DELETE", std::nullopt, std::move(completion));
}

// Needs only the id, so the default can be moved without resending the address fields that
// updateAddress demands.
void setDefaultAddress(int64_t id, Completion<bool> completion) {
    requestSimple("/trade/addresses/" + std::to_string(id) + "/default", "POST", std::nullopt, std::move(completion));
}

void getCoupons(std::optional<std::string> status, Completion<std::vector<CouponItem>> completion) {
    Params params;
    addIfPresent(params, "status", std::move(status));
    request<std::vector<CouponItem>>("/trade/coupons", "GET", std::move(params), listOf(readCouponItem),
                                     std::move(completion));
}

// The coupon id travels in the body because the path is fixed, unlike the address and order calls
// that put the id in the path.
void receiveCoupon(int64_t couponId, Completion<bool> completion) {
    requestSimple("/trade/coupons/receive", "POST", Params{{"coupon_id", couponId}}, std::move(completion));
}

} // namespace NetworkService
