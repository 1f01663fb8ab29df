#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/CartModels.h"
#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// Orders of the goods mall with their product lines and shipping address, and the lines the order
// confirmation shows before an order exists.

// One product line of a trade order.
struct OrderItemDetail {
    int64_t id = 0;
    int64_t productId = 0;
    std::string productName;
    std::optional<std::string> productImage;
    double price = 0;
    int64_t quantity = 0;
};

Decoded<OrderItemDetail> readOrderItemDetail(JsonObjectReader& r);
void writeOrderItemDetail(JsonObjectWriter& w, const OrderItemDetail& line);

// `status`: 0 awaiting payment, 1 paid, 2 shipped, 3 completed, 4 cancelled, 5 refunded; any
// other integer reads unchanged.
struct TradeOrderItem {
    int64_t id = 0;
    std::string orderNo;
    double totalAmount = 0;
    double payAmount = 0;
    int64_t status = 0;
    std::optional<std::string> statusText;
    std::optional<std::vector<OrderItemDetail>> items;
    std::optional<AddressItem> address;
    std::optional<core::Date> createdAt;
    std::optional<core::Date> paidAt;
    std::optional<core::Date> shippedAt;
    std::optional<core::Date> completedAt;
    std::optional<int64_t> couponId;
    std::optional<int64_t> pointsUsed;
    std::optional<std::string> remark;
};

Decoded<TradeOrderItem> readTradeOrderItem(JsonObjectReader& r);
void writeTradeOrderItem(JsonObjectWriter& w, const TradeOrderItem& order);

// The order view model's name of a trade order status; "未知状态" outside 0 to 5.
std::string tradeOrderStatusName(int64_t status);
// What an order's status reads as: the back end's own words, else the name of its status number.
std::string tradeOrderStatusWords(const TradeOrderItem& order);

// A line of the order confirmation. The confirmation puts the product's id into `id`, so two
// lines of one product share it.
struct OrderProductItem {
    int64_t id = 0;
    std::optional<int64_t> orderId;
    std::optional<int64_t> productId;
    std::string productName;
    std::optional<std::string> productImage;
    double price = 0;
    int64_t quantity = 0;
    std::optional<std::string> spec;
};

Decoded<OrderProductItem> readOrderProductItem(JsonObjectReader& r);
void writeOrderProductItem(JsonObjectWriter& w, const OrderProductItem& line);
