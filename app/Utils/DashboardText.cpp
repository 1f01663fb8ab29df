#include "Utils/DashboardText.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* noFigure = "--";

// A finite double in fixed notation needs at most 309 digits before the point.
std::string fixedDecimals(double value, int decimals) {
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// One decimal, where a negative zero or a negative value that rounds to zero reads "0.0": a user
// reads "-0.0" as a fall that is not there.
std::string tenths(double value) {
    std::string figure = fixedDecimals(value, 1);
    if (figure == "-0.0") figure.erase(0, 1);
    return figure;
}

// Beyond this a count of seconds no longer fits a 64-bit integer (2^63).
constexpr double largestWholeSeconds = 9223372036854775808.0;

} // namespace

std::string dashboardCount(int64_t value) {
    if (value < 10000) return std::to_string(value);
    return fixedDecimals(static_cast<double>(value) / 10000.0, 1) + "万";
}

std::string percentText(double percent) {
    if (!std::isfinite(percent)) return std::string(noFigure) + "%";
    return tenths(percent) + "%";
}

std::string growthRateText(double percent) {
    if (!std::isfinite(percent)) return std::string(noFigure) + "%";
    const std::string figure = tenths(percent);
    if (std::signbit(percent) && figure == "0.0") return figure + "%";
    return (percent >= 0 ? "+" : "") + figure + "%";
}

std::string durationText(double seconds) {
    if (!std::isfinite(seconds)) return noFigure;
    if (seconds < 60) return fixedDecimals(seconds, 0) + "秒";
    if (seconds < largestWholeSeconds) {
        const auto whole = static_cast<int64_t>(seconds);
        return std::to_string(whole / 60) + "分" + std::to_string(whole % 60) + "秒";
    }
    // A double this large is a whole number; fmod is exact, and the minutes are as exact as the
    // division can be.
    const double rest = std::fmod(seconds, 60.0);
    return fixedDecimals(std::floor(seconds / 60.0), 0) + "分" + fixedDecimals(rest, 0) + "秒";
}
