#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// A coupon of the goods mall. Whether it is used reads leniently: a reply that leaves it out (or
// gives another kind) means not used. `isSelected` is local state of the order confirmation:
// reading never takes it from a reply, and it is written under its own key "isSelected".
struct CouponItem {
    int64_t id = 0;
    std::string name;
    std::string discountType;
    double discountValue = 0;
    double minAmount = 0;
    std::optional<core::Date> startTime;
    std::optional<core::Date> endTime;
    bool isUsed = false;
    bool isSelected = false;
};

Decoded<CouponItem> readCouponItem(JsonObjectReader& r);
void writeCouponItem(JsonObjectWriter& w, const CouponItem& item);
