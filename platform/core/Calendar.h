#pragma once

#include <initializer_list>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace core {

struct DateComponents {
    std::optional<int> year, month, weekOfYear, day, hour, minute, second;
    bool operator==(const DateComponents&) const = default;
};

// The Gregorian calendar in a time zone and locale (the device's unless given).
class Calendar {
public:
    enum class Component { year, month, weekOfYear, day, hour, minute, second };

    static Calendar current();
    Calendar(TimeZone zone, Locale locale);

    // The difference from `from` to `to` in the requested units. Units are filled from the largest
    // down, each holding what the larger ones left (13 days as weeks and days: 1 and 6), whole units
    // cut off, never rounded; negative when `to` is earlier. Units not asked for stay absent.
    DateComponents dateComponents(std::initializer_list<Component> components, Date from, Date to) const;
    // The calendar fields of one date in this calendar's zone (weekOfYear by the locale's rules).
    DateComponents components(Date date) const;

    Date startOfDay(Date date) const;
    // Midnight of the first day of the month that holds `date`.
    Date startOfMonth(Date date) const;
    // The day of the week of `date`: 1 for Sunday up to 7 for Saturday, whatever the locale's
    // first weekday.
    int weekday(Date date) const;
    // How many days the month that holds `date` has (28 to 31).
    int numberOfDaysInMonth(Date date) const;
    std::optional<Date> date(Component component, int value, Date to) const;
    bool isDateInToday(Date date) const;
    bool isDateInYesterday(Date date) const;

    const TimeZone& timeZone() const { return zone_; }
    const Locale& locale() const { return locale_; }

private:
    TimeZone zone_;
    Locale locale_;
};

} // namespace core
