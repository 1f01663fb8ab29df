/*
 * Does calendar arithmetic by opening a fresh ICU calendar for each call, set to the date in this
 * object's zone and locale. Dates cross the boundary as seconds on this side and milliseconds on
 * ICU's. Two switches map a component to its ICU field and to its place in DateComponents, and the
 * list of components from largest to smallest drives both breakdowns. When ICU fails, each method
 * returns a fallback of its own instead of an error.
 */
#include "platform/core/Calendar.h"

#include <unicode/ucal.h>

#include <memory>

#include "platform/core/IcuCalendar.h"

namespace core {

namespace {

UCalendarDateFields fieldOf(Calendar::Component component) {
    switch (component) {
    case Calendar::Component::year: return UCAL_YEAR;
    case Calendar::Component::month: return UCAL_MONTH;
    case Calendar::Component::weekOfYear: return UCAL_WEEK_OF_YEAR;
    case Calendar::Component::day: return UCAL_DATE;
    case Calendar::Component::hour: return UCAL_HOUR_OF_DAY;
    case Calendar::Component::minute: return UCAL_MINUTE;
    case Calendar::Component::second: return UCAL_SECOND;
    }
    // Reached only by a value outside the enumeration; it keeps the function returning something
    // on every path.
    return UCAL_SECOND;
}

// Returns a reference into c, so assigning through it fills that field and leaves the others
// absent.
std::optional<int>& slot(DateComponents& c, Calendar::Component component) {
    switch (component) {
    case Calendar::Component::year: return c.year;
    case Calendar::Component::month: return c.month;
    case Calendar::Component::weekOfYear: return c.weekOfYear;
    case Calendar::Component::day: return c.day;
    case Calendar::Component::hour: return c.hour;
    case Calendar::Component::minute: return c.minute;
    case Calendar::Component::second: return c.second;
    }
    return c.second;
}

// Returns null when ICU cannot open the calendar, which callers test before use.
IcuCalendar makeCalendar(const TimeZone& zone, const Locale& locale, Date date) {
    IcuCalendar calendar = openCalendar(zone.identifier(), locale.identifier());
    if (!calendar) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(calendar.get(), date.timeIntervalSince1970 * 1000.0, &status);
    return calendar;
}

// The order matters to dateComponents, where each unit counts only what the larger ones left over.
constexpr Calendar::Component byLargest[] = {Calendar::Component::year,   Calendar::Component::month,
                                             Calendar::Component::weekOfYear, Calendar::Component::day,
                                             Calendar::Component::hour,   Calendar::Component::minute,
                                             Calendar::Component::second};

} // namespace

Calendar Calendar::current() { return Calendar(TimeZone::current(), Locale::current()); }

Calendar::Calendar(TimeZone zone, Locale locale) : zone_(std::move(zone)), locale_(std::move(locale)) {}

DateComponents Calendar::dateComponents(std::initializer_list<Component> components, Date from, Date to) const {
    DateComponents result;
    const auto calendar = makeCalendar(zone_, locale_, from);
    if (!calendar) return result;
    const UDate target = to.timeIntervalSince1970 * 1000.0;
    // Walks the fixed list rather than the caller's, so the order of the request has no effect.
    // From 1 January to 15 March, month and day give 2 and 14; asking for day alone in a common
    // year gives 73.
    for (const Component component : byLargest) {
        bool wanted = false;
        for (const Component c : components) wanted = wanted || c == component;
        if (!wanted) continue;
        UErrorCode status = U_ZERO_ERROR;
        // fieldDifference also moves the calendar on by the units it counted.
        const int32_t difference = ucal_getFieldDifference(calendar.get(), target, fieldOf(component), &status);
        // A unit ICU could not count stays absent, and the remaining units are still tried.
        if (U_SUCCESS(status)) slot(result, component) = difference;
    }
    return result;
}

DateComponents Calendar::components(Date date) const {
    DateComponents result;
    const auto calendar = makeCalendar(zone_, locale_, date);
    if (!calendar) return result;
    UErrorCode status = U_ZERO_ERROR;
    for (const Component component : byLargest) {
        const int32_t value = ucal_get(calendar.get(), fieldOf(component), &status);
        // Unlike dateComponents, one failure here discards the fields already read.
        if (U_FAILURE(status)) return {};
        // ICU counts months from 0, so January is read as 0 and stored as 1.
        slot(result, component) = component == Component::month ? value + 1 : value;
    }
    return result;
}

Date Calendar::startOfDay(Date date) const {
    const auto calendar = makeCalendar(zone_, locale_, date);
    if (!calendar) return date;
    ucal_set(calendar.get(), UCAL_HOUR_OF_DAY, 0);
    ucal_set(calendar.get(), UCAL_MINUTE, 0);
    ucal_set(calendar.get(), UCAL_SECOND, 0);
    ucal_set(calendar.get(), UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    // ucal_set only records the fields; the new instant is worked out here, and a failure returns
    // the date unchanged.
    const UDate millis = ucal_getMillis(calendar.get(), &status);
    return U_SUCCESS(status) ? Date{millis / 1000.0} : date;
}

Date Calendar::startOfMonth(Date date) const {
    const auto calendar = makeCalendar(zone_, locale_, startOfDay(date));
    if (!calendar) return date;
    ucal_set(calendar.get(), UCAL_DATE, 1);
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = ucal_getMillis(calendar.get(), &status);
    // The second startOfDay matters when clocks skipped midnight on the day of the given date:
    // that day starts at 01:00, and moving to the 1st would carry the 01:00 along.
    return U_SUCCESS(status) ? startOfDay(Date{millis / 1000.0}) : date;
}

int Calendar::weekday(Date date) const {
    const auto calendar = makeCalendar(zone_, locale_, date);
    if (!calendar) return 1;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t value = ucal_get(calendar.get(), UCAL_DAY_OF_WEEK, &status);
    // ICU numbers the days UCAL_SUNDAY (1) to UCAL_SATURDAY (7) in every locale.
    return U_SUCCESS(status) ? value : 1;
}

int Calendar::numberOfDaysInMonth(Date date) const {
    const auto calendar = makeCalendar(zone_, locale_, date);
    if (!calendar) return 30;
    UErrorCode status = U_ZERO_ERROR;
    // The actual maximum depends on the month the calendar is set to: 29 for February 2024, 28 for
    // February 2023.
    const int32_t days = ucal_getLimit(calendar.get(), UCAL_DATE, UCAL_ACTUAL_MAXIMUM, &status);
    return U_SUCCESS(status) ? days : 30;
}

std::optional<Date> Calendar::date(Component component, int value, Date to) const {
    const auto calendar = makeCalendar(zone_, locale_, to);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU pins a day the target month lacks, so 31 January plus one month gives the last day of
    // February. A negative value goes back.
    ucal_add(calendar.get(), fieldOf(component), value, &status);
    const UDate millis = ucal_getMillis(calendar.get(), &status);
    // One check covers both calls, since ICU functions do nothing once status holds a failure.
    if (U_FAILURE(status)) return std::nullopt;
    return Date{millis / 1000.0};
}

bool Calendar::isDateInToday(Date date) const {
    return startOfDay(date) == startOfDay(Date::now());
}

bool Calendar::isDateInYesterday(Date date) const {
    // Steps back one calendar day rather than 24 hours, because a day on which the clocks change
    // lasts 23 or 25 hours.
    const std::optional<Date> yesterday = this->date(Component::day, -1, Date::now());
    return yesterday && startOfDay(date) == startOfDay(*yesterday);
}

} // namespace core
