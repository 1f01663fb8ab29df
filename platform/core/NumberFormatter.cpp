#include "platform/core/NumberFormatter.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace core {

namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

NumberFormatter::NumberFormatter() : locale_(Locale::current()) {}

void NumberFormatter::setNumberStyle(Style style) {
    grouping_ = style == Style::decimal;
    minFraction_ = 0;
    maxFraction_ = style == Style::decimal ? 3 : 0;
}

namespace {

icu::number::LocalizedNumberFormatter makeFormatter(const Locale& locale, int minFraction, int maxFraction,
                                                    bool grouping) {
    const int lo = std::clamp(minFraction, 0, 100);
    const int hi = std::clamp(std::max(maxFraction, lo), 0, 100);
    // ICU's POSIX locale writes numbers without grouping; the platform's groups them as en_US does
    // (same symbols), so numbers in en_US_POSIX use en_US's patterns.
    const std::string id = locale.identifier() == "en_US_POSIX" ? "en_US" : locale.identifier();
    return icu::number::NumberFormatter::withLocale(icu::Locale(id.c_str()))
        .precision(icu::number::Precision::minMaxFraction(lo, hi))
        .roundingMode(UNUM_ROUND_HALFEVEN)
        .grouping(grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF);
}

} // namespace

std::string NumberFormatter::format(double value) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto result = makeFormatter(locale_, minFraction_, maxFraction_, grouping_).formatDouble(value, status);
    return U_SUCCESS(status) ? utf8(result.toString(status)) : std::string();
}

std::string NumberFormatter::format(int64_t value) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto result = makeFormatter(locale_, minFraction_, maxFraction_, grouping_).formatInt(value, status);
    return U_SUCCESS(status) ? utf8(result.toString(status)) : std::string();
}

} // namespace core
