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
    grouping_ = style != Style::none;
    currency_ = style == Style::currency;
    minFraction_ = currency_ ? 2 : 0;
    maxFraction_ = style == Style::decimal ? 3 : minFraction_;
}

namespace {

icu::number::LocalizedNumberFormatter makeFormatter(const Locale& locale, int minFraction, int maxFraction,
                                                    bool grouping, const std::string* currencyCode) {
    const int lo = std::clamp(minFraction, 0, 100);
    const int hi = std::clamp(std::max(maxFraction, lo), 0, 100);
    // ICU's POSIX locale writes numbers without grouping; the platform's groups them as en_US does
    // (same symbols), so numbers in en_US_POSIX use en_US's patterns.
    const std::string id = locale.identifier() == "en_US_POSIX" ? "en_US" : locale.identifier();
    auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(id.c_str()))
                         .roundingMode(UNUM_ROUND_HALFEVEN)
                         .grouping(grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF);
    if (currencyCode) {
        // A code ICU does not take leaves the amount without a symbol rather than failing.
        UErrorCode status = U_ZERO_ERROR;
        const icu::CurrencyUnit unit(icu::StringPiece(currencyCode->data(), static_cast<int32_t>(currencyCode->size())), status);
        if (U_SUCCESS(status)) return formatter.unit(unit).precision(icu::number::Precision::currency(UCURR_USAGE_STANDARD));
    }
    return formatter.precision(icu::number::Precision::minMaxFraction(lo, hi));
}

} // namespace

std::string NumberFormatter::format(double value) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto result = makeFormatter(locale_, minFraction_, maxFraction_, grouping_, currency_ ? &currencyCode_ : nullptr).formatDouble(value, status);
    return U_SUCCESS(status) ? utf8(result.toString(status)) : std::string();
}

std::string NumberFormatter::format(int64_t value) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto result = makeFormatter(locale_, minFraction_, maxFraction_, grouping_, currency_ ? &currencyCode_ : nullptr).formatInt(value, status);
    return U_SUCCESS(status) ? utf8(result.toString(status)) : std::string();
}

} // namespace core
