/*
 * Carries mall orders, their product lines and the confirmation's lines between JSON and structs,
 * and finds the words for an order's status. An order hands its lines to readOrderItemDetail and
 * its address to readAddressItem, and writing mirrors this. The status number and the back end's
 * own text are stored side by side; tradeOrderStatusWords() chooses between them when a screen
 * asks.
 */
#include "Models/OrderStatus.h"
#include "Models/TradeOrderModels.h"

Decoded<OrderItemDetail> readOrderItemDetail(JsonObjectReader& r) {
    OrderItemDetail line;
    r.required("id", line.id);
    r.required("product_id", line.productId);
    r.required("product_name", line.productName);
    r.optional("product_image", line.productImage);
    r.required("price", line.price);
    r.required("quantity", line.quantity);
    return r.finish(std::move(line));
}

void writeOrderItemDetail(JsonObjectWriter& w, const OrderItemDetail& line) {
    w.always("id", line.id);
    w.always("product_id", line.productId);
    w.always("product_name", line.productName);
    w.whenPresent("product_image", line.productImage);
    w.always("price", line.price);
    w.always("quantity", line.quantity);
}

// The four times, the lines and the address are independent optionals. Nothing here checks them
// against the status, so an order marked as shipped may still lack its shipping time.
Decoded<TradeOrderItem> readTradeOrderItem(JsonObjectReader& r) {
    TradeOrderItem order;
    r.required("id", order.id);
    r.required("order_no", order.orderNo);
    r.required("total_amount", order.totalAmount);
    r.required("pay_amount", order.payAmount);
    r.required("status", order.status);
    r.optional("status_text", order.statusText);
    r.optional("items", order.items, readOrderItemDetail);
    r.optional("address", order.address, readAddressItem);
    r.optional("created_at", order.createdAt);
    r.optional("paid_at", order.paidAt);
    r.optional("shipped_at", order.shippedAt);
    r.optional("completed_at", order.completedAt);
    r.optional("coupon_id", order.couponId);
    r.optional("points_used", order.pointsUsed);
    r.optional("remark", order.remark);
    return r.finish(std::move(order));
}

void writeTradeOrderItem(JsonObjectWriter& w, const TradeOrderItem& order) {
    w.always("id", order.id);
    w.always("order_no", order.orderNo);
    w.always("total_amount", order.totalAmount);
    w.always("pay_amount", order.payAmount);
    w.always("status", order.status);
    w.whenPresent("status_text", order.statusText);
    // The check comes first because the list is dereferenced. A list that is set but empty passes
    // it and is still written.
    if (order.items) w.always("items", *order.items, writeOrderItemDetail);
    w.whenPresent("address", order.address, writeAddressItem);
    w.whenPresent("created_at", order.createdAt);
    w.whenPresent("paid_at", order.paidAt);
    w.whenPresent("shipped_at", order.shippedAt);
    w.whenPresent("completed_at", order.completedAt);
    w.whenPresent("coupon_id", order.couponId);
    w.whenPresent("points_used", order.pointsUsed);
    w.whenPresent("remark", order.remark);
}

std::string tradeOrderStatusName(int64_t status) {
    switch (status) {
    case OrderStatus::awaitingPayment: return "待付款";
    case OrderStatus::paid: return "已付款";
    case OrderStatus::shipped: return "已发货";
    case OrderStatus::completed: return "已完成";
    case OrderStatus::cancelled: return "已取消";
    case OrderStatus::refunded: return "已退款";
    // Keeps an order with a new status number displayable, since reading accepts any integer.
    default: return "未知状态";
    }
}

// With status 2, a text that is unset or "" gives "已发货", while any other text is returned as it
// stands. The presence test has to come before empty(), which looks inside the optional.
std::string tradeOrderStatusWords(const TradeOrderItem& order) {
    return order.statusText && !order.statusText->empty() ? *order.statusText : tradeOrderStatusName(order.status);
}

// The order and product ids are optional here, since a confirmation line exists before its order
// does; a line of a placed order must have its product id.
Decoded<OrderProductItem> readOrderProductItem(JsonObjectReader& r) {
    OrderProductItem line;
    r.required("id", line.id);
    r.optional("order_id", line.orderId);
    r.optional("product_id", line.productId);
    r.required("product_name", line.productName);
    r.optional("product_image", line.productImage);
    r.required("price", line.price);
    r.required("quantity", line.quantity);
    r.optional("spec", line.spec);
    return r.finish(std::move(line));
}

void writeOrderProductItem(JsonObjectWriter& w, const OrderProductItem& line) {
    w.always("id", line.id);
    w.whenPresent("order_id", line.orderId);
    w.whenPresent("product_id", line.productId);
    w.always("product_name", line.productName);
    w.whenPresent("product_image", line.productImage);
    w.always("price", line.price);
    w.always("quantity", line.quantity);
    w.whenPresent("spec", line.spec);
}
