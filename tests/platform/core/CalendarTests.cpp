/*
 * Checks calendar arithmetic and the formatting of relative times, numbers and money against fixed
 * tables. Dates are written as text and read as Shanghai time, so the results do not depend on the
 * machine's zone; where "now" matters, a guard sets the wall clock for the test. Most tables vary
 * the locale, since words, separators and digits after the point follow from it.
 */
#include <gtest/gtest.h>

#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/NumberFormatter.h"
#include "platform/core/RelativeDateTimeFormatter.h"

using core::Calendar;
using core::Date;
using core::DateComponents;
using core::Locale;
using core::TimeZone;

namespace {

// value() throws if the zone is unknown, so a machine without zone data fails here and not in a
// later comparison.
TimeZone shanghai() { return TimeZone::named("Asia/Shanghai").value(); }

// Reads the text as Shanghai wall time under the fixed POSIX locale. A text that does not parse
// throws, so a mistyped table row cannot pass unnoticed.
Date at(const char* text) {
    core::DateFormatter formatter("yyyy-MM-dd HH:mm:ss", Locale::posix());
    formatter.setTimeZone(shanghai());
    return formatter.parse(text).value();
}

// A fixed wall clock for one test.
class FixedNow {
public:
    // The clock is shared by the whole process, so only one guard should live at a time: the
    // destructor clears the override and does not bring back an earlier one.
    explicit FixedNow(Date now) {
        Date::setWallClock([now] { return now.timeIntervalSince1970; });
    }
    ~FixedNow() { Date::setWallClock(nullptr); }
};

TEST(CalendarTest, DifferencesFillFromTheLargestUnitDown) {
    using C = Calendar::Component;
    const Calendar calendar(shanghai(), Locale("zh_CN"));
    struct Case {
        const char* from;
        const char* to;
        DateComponents expected; // year, month, week, day, hour, minute, second
    };
    // Larger units are taken out first. In the fourth row 11 months lead to 15 February 2024
    // 08:00; 28 days, 23 hours and 59 minutes remain, and the 28 days become 4 weeks and 0 days.
    // When the end lies before the start the difference is negative, as in the last row.
    const Case cases[] = {
        {"2024-03-01 10:00:00", "2024-03-14 10:00:00", {0, 0, 1, 6, 0, 0, 0}},
        {"2024-02-01 12:00:00", "2024-02-29 12:00:00", {0, 0, 4, 0, 0, 0, 0}},
        {"2024-02-15 08:00:00", "2024-03-15 08:00:00", {0, 1, 0, 0, 0, 0, 0}}, // a calendar month, 29 days
        {"2023-03-15 08:00:00", "2024-03-15 07:59:00", {0, 11, 4, 0, 23, 59, 0}},
        {"2024-03-05 10:00:00", "2024-03-05 10:00:59", {0, 0, 0, 0, 0, 0, 59}},
        {"2024-03-05 10:00:00", "2024-03-05 09:00:00", {0, 0, 0, 0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar.dateComponents({C::year, C::month, C::weekOfYear, C::day, C::hour, C::minute, C::second},
                                          at(c.from), at(c.to)),
                  c.expected)
            << c.from << " -> " << c.to;
    }
    // One hour short of 13 days, so 12 whole days are left. The hours were not asked for, so they
    // stay unset instead of holding the remaining 23.
    const DateComponents onlyDays =
        calendar.dateComponents({C::day}, at("2024-03-01 10:00:00"), at("2024-03-14 09:00:00"));
    EXPECT_EQ(onlyDays.day, 12);
    EXPECT_FALSE(onlyDays.hour);
}

TEST(CalendarTest, StartOfDayTodayAndYesterdayInTheCalendarsZone) {
    const Calendar calendar(shanghai(), Locale("zh_CN"));
    // At half past midnight, 23:59:59 of the day before is only about half an hour ago and still
    // not today, while 23:59:59 ahead is. This separates calendar days from elapsed hours.
    const FixedNow now(at("2024-03-05 00:30:00"));
    EXPECT_EQ(calendar.startOfDay(at("2024-03-05 23:59:59")), at("2024-03-05 00:00:00"));
    EXPECT_TRUE(calendar.isDateInToday(at("2024-03-05 23:59:59")));
    EXPECT_FALSE(calendar.isDateInToday(at("2024-03-04 23:59:59")));
    EXPECT_TRUE(calendar.isDateInYesterday(at("2024-03-04 00:00:00")));
    EXPECT_FALSE(calendar.isDateInYesterday(at("2024-03-03 23:59:59")));
    // The third value is the week of the year. Nine whole weeks run from Sunday 31 December to
    // Sunday 3 March, so 5 March lies in week 10.
    EXPECT_EQ(calendar.components(at("2024-03-05 14:07:09")), (DateComponents{2024, 3, 10, 5, 14, 7, 9}));
}

TEST(CalendarTest, MonthsStartOnTheirOwnWeekdayWithTheirOwnLength) {
    struct Case {
        const char* date;
        const char* locale;
        const char* monthStart;
        int firstWeekday; // 1 Sunday ... 7 Saturday
        int days;
    };
    const Case cases[] = {
        {"2024-06-18 09:00:00", "zh_CN", "2024-06-01 00:00:00", 7, 30}, // a Saturday
        {"2026-08-31 23:59:59", "zh_CN", "2026-08-01 00:00:00", 7, 31}, // 31 days from a Saturday
        {"2015-02-10 12:00:00", "zh_CN", "2015-02-01 00:00:00", 1, 28}, // a Sunday
        {"2024-02-29 00:00:00", "zh_CN", "2024-02-01 00:00:00", 5, 29}, // a leap February
        {"2025-01-01 00:00:00", "en_GB", "2025-01-01 00:00:00", 4, 31}, // a Wednesday, Monday-first locale
        {"2023-11-30 08:00:00", "de_DE", "2023-11-01 00:00:00", 4, 30},
    };
    for (const Case& c : cases) {
        const Calendar calendar(shanghai(), Locale(c.locale));
        const Date start = calendar.startOfMonth(at(c.date));
        EXPECT_EQ(start, at(c.monthStart)) << c.date;
        // The number counts from Sunday whatever day the locale starts its week on, so a Wednesday
        // is 4 in the en_GB and de_DE rows too.
        EXPECT_EQ(calendar.weekday(start), c.firstWeekday) << c.date;
        EXPECT_EQ(calendar.numberOfDaysInMonth(at(c.date)), c.days) << c.date;
    }
    // The month is the one of the calendar's own zone: 1 March in Shanghai is still February in UTC.
    const Calendar utc(TimeZone::named("UTC").value(), Locale("zh_CN"));
    // 07:00 in Shanghai is 23:00 of the previous day in UTC, so the month has February's 28 days
    // and not March's 31.
    EXPECT_EQ(utc.numberOfDaysInMonth(at("2023-03-01 07:00:00")), 28);
    EXPECT_EQ(utc.weekday(at("2023-03-01 07:00:00")), 3) << "Tuesday 28 February in UTC";
}

TEST(RelativeDateTimeFormatterTest, LargestNonZeroUnitInTheLocalesWords) {
    struct Case {
        const char* locale;
        core::RelativeDateTimeFormatter::UnitsStyle style;
        const char* date;
        const char* expected;
    };
    using S = core::RelativeDateTimeFormatter::UnitsStyle;
    const char* reference = "2024-03-05 12:00:00";
    // Amounts are cut, not rounded: 09:30 is two and a half hours before noon and reads as 2
    // hours. Smaller units are dropped, so one year and two months read as 1 year, and exactly 14
    // days read as 2 weeks.
    const Case cases[] = {
        {"zh_CN", S::abbreviated, "2024-03-05 11:57:00", "3分钟前"},
        {"zh_CN", S::abbreviated, "2024-03-05 09:30:00", "2小时前"},
        {"zh_CN", S::full, "2024-02-20 12:00:00", "2周前"},
        {"zh_CN", S::full, "2024-03-07 12:00:00", "2天后"},
        {"en_US", S::full, "2024-03-05 11:57:00", "3 minutes ago"},
        {"en_US", S::full, "2023-01-05 12:00:00", "1 year ago"},
    };
    for (const Case& c : cases) {
        core::RelativeDateTimeFormatter formatter;
        formatter.setLocale(Locale(c.locale));
        formatter.setTimeZone(shanghai());
        formatter.setUnitsStyle(c.style);
        EXPECT_EQ(formatter.localizedString(at(c.date), at(reference)), c.expected) << c.date;
    }
}

TEST(NumberFormatterTest, DecimalGroupingAndFractionDigits) {
    struct Case {
        const char* locale;
        core::NumberFormatter::Style style;
        int minFraction, maxFraction; // -1: leave the style's
        double value;
        const char* expected;
    };
    using S = core::NumberFormatter::Style;
    // Decimal style keeps at most three fraction digits by default, so 12345.6789 ends in .679.
    // The plain style rounds to a whole number and does not group. A tie goes to the even
    // neighbour: 2.5 gives 2.
    const Case cases[] = {
        {"en_US_POSIX", S::decimal, -1, -1, 12345.6789, "12,345.679"},
        {"zh_CN", S::decimal, -1, -1, 1234567.0, "1,234,567"},
        {"zh_CN", S::decimal, 2, 2, 1234.5, "1,234.50"},
        {"zh_CN", S::decimal, 0, 0, 2.5, "2"}, // half-even
        {"zh_CN", S::none, -1, -1, 12345.6, "12346"},
        {"de_DE", S::decimal, -1, -1, 12345.5, "12.345,5"},
    };
    for (const Case& c : cases) {
        core::NumberFormatter formatter;
        formatter.setLocale(Locale(c.locale));
        formatter.setNumberStyle(c.style);
        // The setters are skipped for -1, because calling them would replace the default that the
        // row means to test.
        if (c.minFraction >= 0) formatter.setMinimumFractionDigits(c.minFraction);
        if (c.maxFraction >= 0) formatter.setMaximumFractionDigits(c.maxFraction);
        EXPECT_EQ(formatter.format(c.value), c.expected) << c.value << " " << c.locale;
    }
    core::NumberFormatter integers;
    integers.setLocale(Locale("zh_CN"));
    integers.setNumberStyle(S::decimal);
    // The smallest 64-bit integer, written as a subtraction because its magnitude does not fit the
    // signed type. Code that formats by negating the value first would overflow on it.
    EXPECT_EQ(integers.format(int64_t{-9223372036854775807 - 1}), "-9,223,372,036,854,775,808");
}

TEST(NumberFormatterTest, MoneyInTheLocalesWay) {
    struct Case {
        const char* locale;
        const char* currency;
        double value;
        const char* expected;
    };
    // The number of decimals follows the currency: yen have none, yuan and dollars two. A code
    // that is not a currency leaves the amount with two decimals and no symbol.
    const Case cases[] = {
        {"zh_CN", "CNY", 6, "¥6.00"},  {"zh_CN", "CNY", 1234.5, "¥1,234.50"}, {"en_US", "USD", 0.99, "$0.99"},
        {"en_US", "JPY", 120, "¥120"}, {"zh_CN", "not a code", 6, "6.00"},
    };
    for (const Case& c : cases) {
        core::NumberFormatter formatter;
        formatter.setLocale(Locale(c.locale));
        formatter.setNumberStyle(core::NumberFormatter::Style::currency);
        formatter.setCurrencyCode(c.currency);
        EXPECT_EQ(formatter.format(c.value), c.expected) << c.currency << " " << c.locale;
    }
}

} // namespace
