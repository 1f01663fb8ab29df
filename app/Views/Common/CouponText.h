#pragma once

#include <string>

#include "Models/CouponModels.h"

// A coupon's value as a user reads it: an amount off as every amount is written, "-¥9.90" or
// "-¥20.00"; any other kind is a percentage paid, "9折" for 90 and "8.5折" for 85 (its shortest
// form, never cut to a whole number).
std::string couponValueText(const CouponItem& coupon);
// The least a coupon needs spent: "满¥100.00可用", the amount to the cent.
std::string couponMinimumText(const CouponItem& coupon);
