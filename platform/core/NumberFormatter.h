#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Locale.h"

namespace core {

// Numbers to text in a locale. The decimal style groups digits ("12,345") and shows up to three
// fraction digits; the none style writes plain digits with no fraction; the currency style writes
// an amount of the currency code set (ISO 4217, "CNY") with its symbol and its usual fraction
// digits, as the locale writes money ("¥6.00" in zh_CN). Rounding is half-even. Fraction digits
// and grouping can be set after the style.
class NumberFormatter {
public:
    enum class Style { none, decimal, currency };

    NumberFormatter();

    void setNumberStyle(Style style);
    void setLocale(Locale locale) { locale_ = std::move(locale); }
    void setMinimumFractionDigits(int digits) { minFraction_ = digits; }
    void setMaximumFractionDigits(int digits) { maxFraction_ = digits; }
    void setUsesGroupingSeparator(bool uses) { grouping_ = uses; }
    void setCurrencyCode(std::string code) { currencyCode_ = std::move(code); }

    std::string format(double value) const;
    std::string format(int64_t value) const;

private:
    Locale locale_;
    int minFraction_ = 0;
    int maxFraction_ = 0;
    bool grouping_ = false;
    bool currency_ = false;
    std::string currencyCode_;
};

} // namespace core
