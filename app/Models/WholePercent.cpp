#include "Models/WholePercent.h"

#include <cmath>

namespace WholePercent {

std::optional<int64_t> of(double fraction) {
    const double percent = fraction * 100;
    if (!std::isfinite(percent)) return std::nullopt;
    // The product is off by a rounding at most, far less than this share of it.
    constexpr double rounding = 1e-12;
    const double nearest = std::round(percent);
    const double whole = std::abs(percent - nearest) <= std::abs(percent) * rounding ? nearest : std::trunc(percent);
    // Beyond ±2^63 the whole number has no 64-bit form.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit || whole < -limit) return std::nullopt;
    return static_cast<int64_t>(whole);
}

std::string text(double fraction) {
    const std::optional<int64_t> percent = of(fraction);
    return percent ? std::to_string(*percent) : "--";
}

} // namespace WholePercent
