/*
 * Turns a point in time into display text. Two functions share one helper that fixes the date
 * style and varies the time style, two describe the distance from now, and the last picks a
 * pattern by how near the day is.
 */
#include "Utils/DateHelpers.h"

#include <optional>

#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/RelativeDateTimeFormatter.h"

namespace {

std::string formatted(core::Date date, core::DateFormatter::Style timeStyle) {
    core::DateFormatter formatter;
    formatter.setDateStyle(core::DateFormatter::Style::mediumStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter.format(date);
}

} // namespace

std::string dateString(core::Date date) { return formatted(date, core::DateFormatter::Style::none); }

std::string dateTimeString(core::Date date) { return formatted(date, core::DateFormatter::Style::shortStyle); }

std::string timeAgoDisplay(core::Date date) {
    using Component = core::Calendar::Component;
    // The calendar splits the gap over the requested units, so 10 days come back as 1 week and 3
    // days and read "1周前".
    const core::DateComponents elapsed = core::Calendar::current().dateComponents(
        {Component::year, Component::month, Component::weekOfYear, Component::day, Component::hour, Component::minute},
        date, core::Date::now());

    struct Unit {
        std::optional<int> value;
        const char* text;
    };
    const Unit units[] = {
        {elapsed.year, "年前"}, {elapsed.month, "个月前"}, {elapsed.weekOfYear, "周前"},
        {elapsed.day, "天前"},  {elapsed.hour, "小时前"},  {elapsed.minute, "分钟前"},
    };
    for (const Unit& unit : units) {
        // An absent component is skipped, and the zero or negative ones of a future date fail the
        // test, so such a date falls through to the last return.
        if (unit.value && *unit.value >= 1) return std::to_string(*unit.value) + unit.text;
    }
    return "刚刚";
}

std::string relativeString(core::Date date) {
    core::RelativeDateTimeFormatter formatter;
    formatter.setUnitsStyle(core::RelativeDateTimeFormatter::UnitsStyle::abbreviated);
    return formatter.localizedString(date, core::Date::now());
}

std::string messageTimeText(core::Date date) {
    const core::Calendar calendar = core::Calendar::current();
    if (calendar.isDateInToday(date)) return core::DateFormatter("HH:mm").format(date);
    // Calendar years are compared, not elapsed time: on 1 January a message from the day before
    // already shows its year.
    const bool thisYear = calendar.components(date).year == calendar.components(core::Date::now()).year;
    return core::DateFormatter(thisYear ? "MM-dd HH:mm" : "yyyy-MM-dd HH:mm").format(date);
}
