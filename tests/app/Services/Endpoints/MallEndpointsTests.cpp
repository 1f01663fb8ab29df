/*
 * Drives the shop calls of NetworkService (products, cart, orders, addresses and coupons) and
 * checks the exact request and the decoded reply of each. The tests are split by area, each
 * passing one table to runCases, and the sample records build on each other: the order contains
 * the address, and the cart line contains the product. One test works without a table, because it
 * inspects the raw query text the backend received. The last test covers replies that are damaged
 * deep inside a nested record, and an order the server refuses.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RequestShapes.h"
#include "Services/Endpoints/MallEndpoints.h"
#include "support/OperationTable.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// Besides runCases, the base gives these tests backend() and call(), which the raw-query test uses
// directly.
class MallEndpointsTest : public testsupport::OperationTable {};

// Prices are whole numbers here but are compared as floating-point values after decoding. The
// sample also sits inside the cart line, so its name is checked there as well.
const json kProduct = {{"id", 5},     {"name", "机械键盘"}, {"price", 299}, {"original_price", 399},
                       {"stock", 12}, {"sales_count", 30},  {"is_hot", 1}};
// Must stay above the order sample, which copies it: constants at namespace scope in one source
// file are initialised from top to bottom. The four place fields are joined by the fullAddress()
// check, so changing one means changing that expected text.
const json kAddress = {{"id", 2},          {"name", "张三"},       {"phone", "13800000000"}, {"province", "广东省"},
                       {"city", "深圳市"}, {"district", "南山区"}, {"detail", "科技园1号"},  {"is_default", true}};
// The total matches the single line, 2 x 299 = 598, while pay_amount is 580.5 so that a lost
// fraction would show up in the list check. The address is a copy of the sample above. The failing
// test copies this record and damages the copy, so the keys it removes must be present here.
const json kOrder = {
    {"id", 9},
    {"order_no", "T20240501"},
    {"total_amount", 598},
    {"pay_amount", 580.5},
    {"status", 0},
    {"items",
     json::array({{{"id", 1}, {"product_id", 5}, {"product_name", "机械键盘"}, {"price", 299}, {"quantity", 2}}})},
    {"address", kAddress}};
// Has no key for being selected, which the coupon check relies on when it expects isSelected to be
// false.
const json kCoupon = {
    {"id", 3}, {"name", "满100减10"}, {"discount_type", "amount"}, {"discount_value", 10}, {"min_amount", 100}};

// Builds the order lines for the create case, which expects them in the body in this order:
// product 5 twice, then product 6 once. The ids are explicitly int64_t while the quantities are
// plain int, and both must come out as JSON numbers.
std::vector<Params> twoLines() {
    return {Params{{"product_id", int64_t{5}}, {"quantity", 2}}, Params{{"product_id", int64_t{6}}, {"quantity", 1}}};
}

// An omitted filter and an empty one are different requests, and the product cases pin down both.
// The cart cases cover the four changing calls, whose replies hold no data and must still count as
// success, including the empty 204 after a removal.
TEST_F(MallEndpointsTest, CatalogueAndCart) {
    // The full getProducts call takes category, keyword, page, size, sort. An absent keyword drops
    // the key, but "" is sent as an empty keyword. The sort text contains an ampersand, which
    // would end the value early and start another parameter if it were not escaped; the expected
    // query lists the plain text, so it must come back whole. For cart lines the id goes in the
    // path: updateCartItem(15, 3) is a PUT to /trade/cart/15 with quantity 3.
    runCases({
        expectValue<std::vector<ProductItem>>(
            "products with no filter", noBody("GET", "/trade/products", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kProduct})),
            [](auto done) { NetworkService::getProducts(std::nullopt, std::nullopt, std::nullopt, done); },
            [](const std::vector<ProductItem>& list) {
                // Ends the check on a wrong size, before the element is read.
                ASSERT_EQ(list.size(), 1u);
                // is_hot is the number 1 in the sample and must be read as true.
                EXPECT_TRUE(list[0].isHot);
                EXPECT_EQ(list[0].originalPrice, 399.0);
            }),
        expectValue<std::vector<ProductItem>>(
            "products of a category",
            noBody("GET", "/trade/products", {{"page", "1"}, {"page_size", "20"}, {"category_id", "5"}}),
            MockReply::json(json::array()),
            [](auto done) { NetworkService::getProducts(int64_t{5}, std::nullopt, std::nullopt, done); }),
        expectValue<std::vector<ProductItem>>(
            "every filter, an empty keyword and a keyword that needs escaping",
            noBody(
                "GET", "/trade/products",
                {{"page", "2"}, {"page_size", "10"}, {"category_id", "5"}, {"keyword", ""}, {"sort_by", "价格&升序"}}),
            MockReply::json(json::array()),
            [](auto done) { NetworkService::getProducts(int64_t{5}, "", 2, 10, "价格&升序", done); }),
        expectValue<ProductItem>(
            "product detail", noBody("GET", "/trade/products/5"), MockReply::envelope(kProduct),
            [](auto done) { NetworkService::getProductDetail(5, done); },
            [](const ProductItem& product) { EXPECT_EQ(product.salesCount, 30); }),
        expectValue<std::vector<ProductCategory>>(
            "categories", noBody("GET", "/trade/categories"),
            MockReply::envelope(json::array({{{"id", 1}, {"name", "外设"}, {"sort_order", 1}}})),
            [](auto done) { NetworkService::getProductCategories(done); },
            [](const std::vector<ProductCategory>& list) { EXPECT_EQ(list.at(0).name, "外设"); }),
        expectValue<std::vector<CartItem>>(
            "cart", noBody("GET", "/trade/cart"),
            MockReply::envelope(
                json::array({{{"id", 1}, {"product_id", 5}, {"product", kProduct}, {"quantity", 2}, {"price", 299}}})),
            [](auto done) { NetworkService::getCart(done); },
            [](const std::vector<CartItem>& lines) {
                ASSERT_EQ(lines.size(), 1u);
                // The reply says nothing about selection, so a cart line starts out selected.
                // Coupons have the opposite default.
                EXPECT_TRUE(lines[0].isSelected);
                // The product is a complete record nested in the line and is reached through a
                // dereference, so this shows that the inner object was decoded and not just the
                // product_id beside it.
                EXPECT_EQ(lines[0].product->name, "机械键盘");
            }),
        expectValue<bool>("add to cart", withBody("POST", "/trade/cart", R"({"product_id":5,"quantity":2})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::addToCart(5, 2, done); }),
        expectValue<bool>("change a line's quantity", withBody("PUT", "/trade/cart/15", R"({"quantity":3})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::updateCartItem(15, 3, done); }),
        expectValue<bool>("remove a line", noBody("DELETE", "/trade/cart/15"), MockReply::empty(204),
                          [](auto done) { NetworkService::removeCartItem(15, done); }),
        expectValue<bool>("clear the cart", noBody("POST", "/trade/cart/clear"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::clearCart(done); }),
    });
}

// Follows an order from creation through payment, cancelling, refund and receipt to the lists.
// What matters most is which optional values are left out, which are sent with a default, and
// which calls have no body.
TEST_F(MallEndpointsTest, Orders) {
    // Points are the exception among the optional order fields: without a value the body still has
    // points_used 0, while address_id, coupon_id and remark disappear. An order without lines
    // sends an empty items array. Cancelling without a reason posts {} and not an absent body,
    // whereas confirming receipt has no body. A refund reason of "" is sent as it is, and payment
    // defaults to "balance".
    runCases({
        expectValue<TradeOrderItem>(
            "create with two lines and nothing else: no points given sends 0",
            withBody("POST", "/trade/orders",
                     R"({"items":[{"product_id":5,"quantity":2},{"product_id":6,"quantity":1}],"points_used":0})"),
            MockReply::envelope(kOrder),
            [](auto done) { NetworkService::createOrder(twoLines(), std::nullopt, std::nullopt, std::nullopt, done); },
            [](const TradeOrderItem& order) {
                EXPECT_EQ(order.id, 9);
                // The lines are held so that they must be dereferenced first, and the sample has
                // exactly one.
                EXPECT_EQ(order.items->size(), 1u);
                // Province, city, district and detail are joined in that order with no separator
                // between them.
                EXPECT_EQ(order.address->fullAddress(), "广东省深圳市南山区科技园1号");
            }),
        expectValue<TradeOrderItem>(
            "create with no lines, an address, a coupon, points and a remark",
            withBody("POST", "/trade/orders",
                     R"({"items":[],"points_used":100,"address_id":2,"coupon_id":3,"remark":"尽快发货"})"),
            MockReply::envelope(kOrder),
            [](auto done) { NetworkService::createOrder({}, int64_t{2}, int64_t{3}, 100, "尽快发货", done); }),
        expectValue<bool>("pay from the balance",
                          withBody("POST", "/trade/orders/9/pay", R"({"pay_method":"balance"})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::payOrder(9, done); }),
        expectValue<bool>("pay another way", withBody("POST", "/trade/orders/9/pay", R"({"pay_method":"wechat"})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::payOrder(9, "wechat", done); }),
        expectValue<bool>("cancel without a reason sends an empty object",
                          withBody("POST", "/trade/orders/9/cancel", "{}"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::cancelTradeOrder(9, std::nullopt, done); }),
        expectValue<bool>(
            "cancel with a reason", withBody("POST", "/trade/orders/9/cancel", R"({"reason":"不想要了"})"),
            MockReply::envelope(nullptr), [](auto done) { NetworkService::cancelTradeOrder(9, "不想要了", done); }),
        expectValue<bool>("refund", withBody("POST", "/trade/orders/9/refund", R"({"reason":""})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::applyRefund(9, "", done); }),
        expectValue<bool>("confirm receipt", noBody("POST", "/trade/orders/9/confirm"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::confirmReceive(9, done); }),
        expectValue<std::vector<TradeOrderItem>>(
            "orders of every status", noBody("GET", "/trade/orders", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kOrder})),
            [](auto done) { NetworkService::getTradeOrders(std::nullopt, done); },
            [](const std::vector<TradeOrderItem>& list) { EXPECT_EQ(list.at(0).payAmount, 580.5); }),
        expectValue<std::vector<TradeOrderItem>>(
            "shipped orders", noBody("GET", "/trade/orders", {{"page", "1"}, {"page_size", "20"}, {"status", "2"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getTradeOrders(int64_t{2}, done); }),
        expectValue<TradeOrderItem>(
            "order detail", noBody("GET", "/trade/orders/9"), MockReply::json(kOrder),
            [](auto done) { NetworkService::getTradeOrderDetail(9, done); },
            [](const TradeOrderItem& order) { EXPECT_EQ(order.orderNo, "T20240501"); }),
    });
}

// Creating an address returns the stored record, while updating one reports only success. The
// coupon cases show one call serving two lists, chosen by the status filter.
TEST_F(MallEndpointsTest, AddressesAndCoupons) {
    // createAddress without a last flag sends is_default false, and an empty district is still
    // sent as "". An update carries all seven fields, even those that did not change, so the
    // caller has to supply the full address. getCoupons adds status only when it is given:
    // "available" becomes status=available.
    runCases({
        expectValue<std::vector<AddressItem>>(
            "addresses", noBody("GET", "/trade/addresses"), MockReply::envelope(json::array({kAddress})),
            [](auto done) { NetworkService::getAddresses(done); },
            [](const std::vector<AddressItem>& list) { EXPECT_TRUE(list.at(0).isDefault); }),
        expectValue<AddressItem>(
            "create, not the default",
            withBody(
                "POST", "/trade/addresses",
                R"({"name":"张三","phone":"1","province":"p","city":"c","district":"","detail":"d","is_default":false})"),
            MockReply::envelope(kAddress),
            [](auto done) { NetworkService::createAddress("张三", "1", "p", "c", "", "d", done); }),
        expectValue<bool>(
            "update sends all seven keys",
            withBody(
                "PUT", "/trade/addresses/2",
                R"({"name":"n","phone":"1","province":"p","city":"c","district":"x","detail":"d","is_default":true})"),
            MockReply::envelope(nullptr),
            [](auto done) { NetworkService::updateAddress(2, "n", "1", "p", "c", "x", "d", true, done); }),
        expectValue<bool>("delete", noBody("DELETE", "/trade/addresses/2"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::deleteAddress(2, done); }),
        expectValue<bool>("make default", noBody("POST", "/trade/addresses/2/default"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::setDefaultAddress(2, done); }),
        expectValue<std::vector<CouponItem>>(
            "my coupons pass an empty query", noBody("GET", "/trade/coupons"),
            MockReply::envelope(json::array({kCoupon})),
            [](auto done) { NetworkService::getCoupons(std::nullopt, done); },
            [](const std::vector<CouponItem>& list) { EXPECT_FALSE(list.at(0).isSelected); }),
        expectValue<std::vector<CouponItem>>(
            "coupons to receive", noBody("GET", "/trade/coupons", {{"status", "available"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getCoupons("available", done); }),
        expectValue<bool>("receive a coupon", withBody("POST", "/trade/coupons/receive", R"({"coupon_id":3})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::receiveCoupon(3, done); }),
    });
}

// Looks at the raw query itself, where an empty query and no query at all are distinct values. The
// call without a status must produce the empty one, so the URL ends in a bare question mark.
TEST_F(MallEndpointsTest, AnEmptyDictionaryLeavesAQuestionMark) {
    // The reply has to be registered before the call is made, since the request is answered from
    // it.
    backend().on("GET", "/trade/coupons", MockReply::envelope(json::array()));
    auto result = call<std::vector<CouponItem>>([](auto done) { NetworkService::getCoupons(std::nullopt, done); });
    // The outer result is tested before it is dereferenced, so the second test is reached only
    // when there is something to look at.
    ASSERT_TRUE(result && *result);
    const auto requests = backend().requests();
    // Exactly one request is expected, and checking that first makes the index below valid.
    ASSERT_EQ(requests.size(), 1u);
    // Comparing with an optional that holds "" is deliberate: an empty optional, meaning no query,
    // would not be equal to it.
    EXPECT_EQ(requests[0].rawQuery, std::optional<std::string>(""));
}

// Damage inside a nested record must fail the outer one too, and with it the list that contains
// it. The broken records are built first, each differing from a good one by a missing key.
TEST_F(MallEndpointsTest, BrokenRepliesFailTheWholePayload) {
    // Works on a copy, because the shared sample is const and the other cases need it intact.
    json orderWithBrokenLine = kOrder;
    // Removes the key altogether instead of setting it to null, so the case tests absence.
    orderWithBrokenLine["items"][0].erase("product_name");
    // The line has the same keys as the good cart line, so the fault lies in the nested product,
    // which lacks sales_count.
    json lineWithBrokenProduct = {{"id", 1},
                                  {"product_id", 5},
                                  {"product", {{"id", 5}, {"name", "x"}, {"price", 1}, {"stock", 1}}},
                                  {"quantity", 1},
                                  {"price", 1}};
    // The order list puts the good order first, so decoding gets past one element before it fails.
    // The refused order arrives in an envelope with code 3001 and a message, and that code alone
    // must lead to serverError. It passes 0 points explicitly and expects the same points_used 0
    // that an absent value gives.
    runCases({
        expectError<std::vector<TradeOrderItem>>(
            "an order line without its name", noBody("GET", "/trade/orders", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kOrder, orderWithBrokenLine})), NetworkError::Kind::decodingError,
            [](auto done) { NetworkService::getTradeOrders(std::nullopt, done); }),
        expectError<std::vector<CartItem>>(
            "a cart line whose product lacks its sales count", noBody("GET", "/trade/cart"),
            MockReply::envelope(json::array({lineWithBrokenProduct})), NetworkError::Kind::decodingError,
            [](auto done) { NetworkService::getCart(done); }),
        expectError<TradeOrderItem>(
            "a refused order", withBody("POST", "/trade/orders", R"({"items":[],"points_used":0})"),
            MockReply::envelope(nullptr, 3001, "库存不足"), NetworkError::Kind::serverError,
            [](auto done) { NetworkService::createOrder({}, std::nullopt, std::nullopt, 0, std::nullopt, done); }),
    });
}

} // namespace
