#include "platform/core/NumberFormatter.h"

#include <unicode/unumberformatter.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/IcuText.h"

namespace core {

NumberFormatter::NumberFormatter() : locale_(Locale::current()) {}

void NumberFormatter::setNumberStyle(Style style) {
    grouping_ = style != Style::none;
    currency_ = style == Style::currency;
    minFraction_ = currency_ ? 2 : 0;
    maxFraction_ = style == Style::decimal ? 3 : minFraction_;
}

namespace {

// A currency code as ICU takes one (three characters of ICU's invariant set, upper-cased); none for
// any other text. Of those ICU takes, codes with a space, a slash or a control character, which a
// skeleton cannot hold, are not taken either.
std::optional<std::string> currencyCode(const std::string& code) {
    if (code.size() != 3) return std::nullopt;
    std::string upper;
    for (const char c : code) {
        const bool invariant = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               std::string_view("\"%&'()*+,-.:;<=>?_").find(c) != std::string_view::npos;
        if (!invariant) return std::nullopt;
        upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return upper;
}

// The settings as ICU's number skeleton: rounding half-even, grouping, and the fraction digits or
// the currency's own precision.
std::u16string skeleton(int minFraction, int maxFraction, bool grouping, const std::string* code) {
    std::string text = grouping ? "rounding-mode-half-even group-auto" : "rounding-mode-half-even group-off";
    if (const auto currency = code ? currencyCode(*code) : std::nullopt) {
        text += " currency/" + *currency + " precision-currency-standard";
    } else {
        const int lo = std::clamp(minFraction, 0, 100);
        const int hi = std::clamp(std::max(maxFraction, lo), 0, 100);
        text += hi == 0 ? std::string(" precision-integer") : " ." + std::string(lo, '0') + std::string(hi - lo, '#');
    }
    return std::u16string(text.begin(), text.end());
}

struct NumberFormatterCloser {
    void operator()(UNumberFormatter* formatter) const { unumf_close(formatter); }
};
struct FormattedNumberCloser {
    void operator()(UFormattedNumber* result) const { unumf_closeResult(result); }
};

// Formats with a formatter of these settings: `format(formatter, result, status)` fills the result.
template <typename Format>
std::string formatted(const Locale& locale, int minFraction, int maxFraction, bool grouping, const std::string* code,
                      Format format) {
    // ICU's POSIX locale writes numbers without grouping; the platform's groups them as en_US does
    // (same symbols), so numbers in en_US_POSIX use en_US's patterns.
    const std::string id = locale.identifier() == "en_US_POSIX" ? "en_US" : locale.identifier();
    const std::u16string settings = skeleton(minFraction, maxFraction, grouping, code);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UNumberFormatter, NumberFormatterCloser> formatter(
        unumf_openForSkeletonAndLocale(settings.data(), static_cast<int32_t>(settings.size()), id.c_str(), &status));
    const std::unique_ptr<UFormattedNumber, FormattedNumberCloser> result(unumf_openResult(&status));
    if (U_FAILURE(status)) return {};
    format(formatter.get(), result.get(), &status);
    if (U_FAILURE(status)) return {};
    const auto text = icutext::written([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return unumf_resultToString(result.get(), buffer, capacity, error);
    });
    return text ? icutext::toUtf8(*text) : std::string();
}

} // namespace

std::string NumberFormatter::format(double value) const {
    return formatted(locale_, minFraction_, maxFraction_, grouping_, currency_ ? &currencyCode_ : nullptr,
                     [value](const UNumberFormatter* f, UFormattedNumber* r, UErrorCode* s) { unumf_formatDouble(f, value, r, s); });
}

std::string NumberFormatter::format(int64_t value) const {
    return formatted(locale_, minFraction_, maxFraction_, grouping_, currency_ ? &currencyCode_ : nullptr,
                     [value](const UNumberFormatter* f, UFormattedNumber* r, UErrorCode* s) { unumf_formatInt(f, value, r, s); });
}

} // namespace core
