#pragma once

#include <cstdint>
#include <optional>

#include "Models/CouponModels.h"
#include "platform/core/Date.h"

// Money at checkout in fen (hundredths of a yuan), as the back end reckons it: whole fen, halves
// rounded up, so that the total shown is the total charged.
namespace CouponMoney {

// A yuan amount in whole fen, halves rounded away from zero; what is not a finite number counts as
// 0, and beyond a trillion yuan it stops growing.
int64_t fenFromYuan(double yuan);

// What the coupon takes off goods worth `goodsFen`: none when the goods do not reach its minimum
// spend or the coupon is of no known kind. "amount" takes its value off, at most the goods;
// "percent" charges that percentage of the goods (90 pays nine tenths), the rest rounded to fen.
std::optional<int64_t> discountFen(const CouponItem& coupon, int64_t goodsFen);

// Whether the coupon's time is over at `now`: past its end time (none: it never ends).
bool hasEnded(const CouponItem& coupon, core::Date now);
// Whether the coupon can be used at `now`: from its start time (none: from the start) to its end.
bool inForce(const CouponItem& coupon, core::Date now);

} // namespace CouponMoney
