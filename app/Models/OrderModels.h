#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// One entry of the user's own order list in the profile area. Every member but "id" may be
// missing; the derived values put a placeholder in place of a missing field for display. Only a
// missing or null field counts as missing: an empty text stays empty.
struct OrderItem {
    int64_t id = 0;
    std::optional<std::string> orderNo;
    std::optional<int64_t> productId;
    std::optional<std::string> productName;
    std::optional<std::string> productImage;
    std::optional<double> amount;
    std::optional<int64_t> status;
    std::optional<std::string> statusText;
    std::optional<std::string> payStatus;
    std::optional<std::string> payMethod;
    std::optional<core::Date> payAt;
    std::optional<core::Date> createdAt;
    std::optional<std::string> remark;
    std::optional<std::string> shippingInfo;
    // The total as a ready-made text, not a number.
    std::optional<std::string> totalAmount;

    std::string orderNoString() const { return orderNo.value_or("-"); }
    std::string productNameString() const { return productName.value_or("-"); }
    double amountValue() const { return amount.value_or(0); }
    // A missing status reads as 0, the same as an order awaiting payment.
    int64_t statusValue() const { return status.value_or(0); }
    // The current time when the order carries no creation date.
    core::Date createdAtDate() const;
};

Decoded<OrderItem> readOrderItem(JsonObjectReader& r);
void writeOrderItem(JsonObjectWriter& w, const OrderItem& order);

// The orders view model's name of a status; "未知" outside 0 to 5 and for no status.
std::string orderStatusName(std::optional<int64_t> status);
