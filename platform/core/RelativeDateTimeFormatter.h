#pragma once

#include <string>

#include "platform/core/Date.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace core {

// "3 minutes ago", "3分钟前", "in 2 days": a date told relative to another in the locale's words.
// The unit is the largest non-zero one of year, month, week, day, hour, minute, second counted
// by the calendar (whole units, cut off). Locale and time zone start as the device's.
class RelativeDateTimeFormatter {
public:
    enum class UnitsStyle { full, spellOut, shortStyle, abbreviated };

    RelativeDateTimeFormatter();

    void setUnitsStyle(UnitsStyle style) { unitsStyle_ = style; }
    void setLocale(Locale locale) { locale_ = std::move(locale); }
    void setTimeZone(TimeZone zone) { timeZone_ = std::move(zone); }

    std::string localizedString(Date date, Date relativeTo) const;

private:
    UnitsStyle unitsStyle_ = UnitsStyle::full;
    Locale locale_;
    TimeZone timeZone_;
};

} // namespace core
