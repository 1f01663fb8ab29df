#pragma once

#include <string>

#include "Models/CouponModels.h"

// A coupon's value as a user reads it: "-9.9元" or "-20元" for an amount off; any other kind is a
// percentage paid, "9折" for 90 and "8.5折" for 85. The value's shortest form, never cut to whole yuan.
std::string couponValueText(const CouponItem& coupon);
