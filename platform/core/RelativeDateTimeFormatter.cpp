/*
 * Words the gap between two dates as one amount of one unit. A calendar built from the stored time
 * zone and locale splits the gap into units, the largest non-zero one is picked, and ICU phrases
 * it in that locale. An ICU failure gives an empty string.
 */
#include "platform/core/RelativeDateTimeFormatter.h"

#include <unicode/ureldatefmt.h>

#include <memory>
#include <optional>

#include "platform/core/Calendar.h"
#include "platform/core/IcuText.h"

namespace core {

namespace {

UDateRelativeDateTimeFormatterStyle icuStyle(RelativeDateTimeFormatter::UnitsStyle style) {
    switch (style) {
    case RelativeDateTimeFormatter::UnitsStyle::full:
    case RelativeDateTimeFormatter::UnitsStyle::spellOut: return UDAT_STYLE_LONG;
    case RelativeDateTimeFormatter::UnitsStyle::shortStyle: return UDAT_STYLE_SHORT;
    case RelativeDateTimeFormatter::UnitsStyle::abbreviated: return UDAT_STYLE_NARROW;
    }
    return UDAT_STYLE_LONG;
}

struct RelativeFormatterCloser {
    void operator()(URelativeDateTimeFormatter* formatter) const { ureldatefmt_close(formatter); }
};

} // namespace

RelativeDateTimeFormatter::RelativeDateTimeFormatter()
    : locale_(Locale::current()), timeZone_(TimeZone::current()) {}

std::string RelativeDateTimeFormatter::localizedString(Date date, Date relativeTo) const {
    using C = Calendar::Component;
    // Counted from relativeTo to date, so an earlier date gives negative amounts, which ICU words
    // as the past: -3 minutes becomes "3 minutes ago".
    const DateComponents diff = Calendar(timeZone_, locale_).dateComponents(
        {C::year, C::month, C::weekOfYear, C::day, C::hour, C::minute, C::second}, relativeTo, date);
    // The order matters: the loop stops at the first non-zero amount, so 1 day and 5 hours is told
    // as 1 day.
    const std::pair<std::optional<int>, URelativeDateTimeUnit> units[] = {
        {diff.year, UDAT_REL_UNIT_YEAR}, {diff.month, UDAT_REL_UNIT_MONTH},   {diff.weekOfYear, UDAT_REL_UNIT_WEEK},
        {diff.day, UDAT_REL_UNIT_DAY},   {diff.hour, UDAT_REL_UNIT_HOUR},     {diff.minute, UDAT_REL_UNIT_MINUTE},
        {diff.second, UDAT_REL_UNIT_SECOND}};
    // Kept when no unit differs, so equal dates are told as 0 seconds.
    int value = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [amount, u] : units) {
        if (amount.value_or(0) != 0) {
            value = *amount;
            unit = u;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<URelativeDateTimeFormatter, RelativeFormatterCloser> formatter(ureldatefmt_open(
        locale_.identifier().c_str(), nullptr, icuStyle(unitsStyle_), UDISPCTX_CAPITALIZATION_NONE, &status));
    if (U_FAILURE(status)) return {};
    // The numeric form keeps the number: -1 day reads "1 day ago" in English, not "yesterday".
    const auto text = icutext::written([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return ureldatefmt_formatNumeric(formatter.get(), value, unit, buffer, capacity, error);
    });
    return text ? icutext::toUtf8(*text) : std::string();
}

} // namespace core
