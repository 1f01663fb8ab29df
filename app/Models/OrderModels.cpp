/*
 * Converts an order of the user's list between JSON and a record, and names its status for
 * display. The record keeps missing fields as absent; placeholders are added only by its derived
 * values, so they do not reach the written JSON.
 */
#include "Models/OrderModels.h"
#include "Models/OrderStatus.h"

// Nothing is stored, so for an undated order two calls can return different times; keep the result
// if one value is needed throughout.
core::Date OrderItem::createdAtDate() const { return createdAt ? *createdAt : core::Date::now(); }

Decoded<OrderItem> readOrderItem(JsonObjectReader& r) {
    OrderItem order;
    r.required("id", order.id);
    r.optional("order_no", order.orderNo);
    r.optional("product_id", order.productId);
    r.optional("product_name", order.productName);
    r.optional("product_image", order.productImage);
    // The amount is read as a number, while "total_amount" below is read as text; neither is
    // derived from the other.
    r.optional("amount", order.amount);
    r.optional("status", order.status);
    r.optional("status_text", order.statusText);
    r.optional("pay_status", order.payStatus);
    r.optional("pay_method", order.payMethod);
    r.optional("pay_at", order.payAt);
    r.optional("created_at", order.createdAt);
    r.optional("remark", order.remark);
    r.optional("shipping_info", order.shippingInfo);
    r.optional("total_amount", order.totalAmount);
    return r.finish(std::move(order));
}

// Writes the stored fields, not the derived ones: an order without a number leaves "order_no" out
// instead of sending "-".
void writeOrderItem(JsonObjectWriter& w, const OrderItem& order) {
    w.always("id", order.id);
    w.whenPresent("order_no", order.orderNo);
    w.whenPresent("product_id", order.productId);
    w.whenPresent("product_name", order.productName);
    w.whenPresent("product_image", order.productImage);
    w.whenPresent("amount", order.amount);
    w.whenPresent("status", order.status);
    w.whenPresent("status_text", order.statusText);
    w.whenPresent("pay_status", order.payStatus);
    w.whenPresent("pay_method", order.payMethod);
    w.whenPresent("pay_at", order.payAt);
    w.whenPresent("created_at", order.createdAt);
    w.whenPresent("remark", order.remark);
    w.whenPresent("shipping_info", order.shippingInfo);
    w.whenPresent("total_amount", order.totalAmount);
}

std::string orderStatusName(std::optional<int64_t> status) {
    // No status is kept apart from status 0. Passing order.status without a value gives "未知", but
    // passing order.statusValue() gives 0 and so "待付款".
    if (!status) return "未知";
    // These are the mall order numbers. Recharge orders count differently: 2 is shipped here but
    // completed in RechargeStatus.
    switch (*status) {
    case OrderStatus::awaitingPayment: return "待付款";
    case OrderStatus::paid: return "已付款";
    case OrderStatus::shipped: return "已发货";
    case OrderStatus::completed: return "已完成";
    case OrderStatus::cancelled: return "已取消";
    case OrderStatus::refunded: return "已退款";
    default: return "未知";
    }
}
