#include "Utils/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* notANumber = unknownText;

// A finite double in fixed notation needs at most 309 digits before the point.
std::string fixed(double value, int decimals) {
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

} // namespace

std::string twoDecimals(double value) {
    if (!std::isfinite(value)) return notANumber;
    return fixed(value, 2);
}

std::string wholeNumberText(double value) {
    if (!std::isfinite(value)) return notANumber;
    // Adding 0 turns the -0 of a small negative fraction into 0.
    return fixed(std::trunc(value) + 0.0, 0);
}

std::string roundedWholeText(double value) {
    if (!std::isfinite(value)) return notANumber;
    // Rounded first (the current rounding mode is printf's), so that a small negative amount gives 0
    // rather than "-0".
    return fixed(std::nearbyint(value) + 0.0, 0);
}

std::string centsText(double yuan) {
    if (!std::isfinite(yuan)) return notANumber;
    const std::string text = fixed(yuan, 2);
    // An amount that rounds to nothing is 0, whichever side of it it lay.
    return text == "-0.00" ? "0.00" : text;
}

std::string priceText(double yuan) { return "¥" + centsText(yuan); }

std::string shortestDecimal(double value) {
    if (!std::isfinite(value)) return notANumber;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string starRatingText(std::optional<double> rating) {
    return rating ? "⭐ " + shortestDecimal(*rating) : "暂无评分";
}

std::string countText(std::optional<int64_t> count) { return count ? std::to_string(*count) : notANumber; }
