#include "Views/Common/CouponText.h"

#include <cmath>

#include "Utils/NumberText.h"

namespace {

// A whole number in full, any other in its shortest form.
std::string plainDecimal(double value) {
    if (!std::isfinite(value) || std::trunc(value) == value) return wholeNumberText(value);
    return shortestDecimal(value);
}

} // namespace

std::string couponValueText(const CouponItem& coupon) {
    if (coupon.discountType == "amount") return "-" + priceText(coupon.discountValue);
    return plainDecimal(coupon.discountValue / 10.0) + "折";
}

std::string couponMinimumText(const CouponItem& coupon) { return "满" + priceText(coupon.minAmount) + "可用"; }
