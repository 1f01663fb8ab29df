/*
 * Turns a coupon's yuan terms into a whole-fen discount and tests its time window. The two
 * questions are separate: discountFen looks at neither the dates nor isUsed, so a caller has to
 * check those itself.
 */
#include "Models/CouponMoney.h"

#include <algorithm>
#include <cmath>

namespace CouponMoney {

namespace {

// Times 100 this is 1e14, well inside int64_t, so llround in fenFromYuan cannot overflow.
constexpr double largestYuan = 1e12;

} // namespace

int64_t fenFromYuan(double yuan) {
    // Must come before the clamp, which would let NaN through to llround.
    if (!std::isfinite(yuan)) return 0;
    return static_cast<int64_t>(std::llround(std::clamp(yuan, -largestYuan, largestYuan) * 100.0));
}

std::optional<int64_t> discountFen(const CouponItem& coupon, int64_t goodsFen) {
    if (goodsFen < fenFromYuan(coupon.minAmount)) return std::nullopt;
    if (coupon.discountType == "amount") {
        const int64_t value = fenFromYuan(coupon.discountValue);
        if (value < 0) return std::nullopt;
        return std::min(value, goodsFen);
    }
    if (coupon.discountType == "percent") {
        if (!std::isfinite(coupon.discountValue) || coupon.discountValue < 0 || coupon.discountValue > 100)
            return std::nullopt;
        // The part not charged, in hundredths of a percent so that 8.5 (85折) stays exact.
        const auto offHundredths = static_cast<int64_t>(std::llround((100.0 - coupon.discountValue) * 100.0));
        // Adding half the divisor rounds halves up: 1005 fen at 90 has 1000 hundredths off, so
        // 1005000 + 5000 over 10000 gives 101 for an exact 100.5.
        return (goodsFen * offHundredths + 5000) / 10000;
    }
    return std::nullopt;
}

// The comparison is strict, so a coupon still counts at the exact moment of its end time.
bool hasEnded(const CouponItem& coupon, core::Date now) { return coupon.endTime && *coupon.endTime < now; }

bool inForce(const CouponItem& coupon, core::Date now) {
    return !(coupon.startTime && now < *coupon.startTime) && !hasEnded(coupon, now);
}

} // namespace CouponMoney
