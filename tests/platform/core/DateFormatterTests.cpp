/*
 * Checks that one fixed instant is formatted and parsed correctly under different patterns,
 * locales and time zones. The tests are driven by tables: for each row a new formatter is built,
 * given its zone, and compared with the text or time in the row. Formatting and parsing share the
 * constant instant, so their expected values describe the same moment. The last test replaces the
 * process-wide current zone and has to clear it again, or formatters in later tests that set no
 * zone would pick it up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/DateFormatter.h"

using core::Date;
using core::DateFormatter;
using core::Locale;
using core::TimeZone;

namespace {

// Takes the value out without a check, so pass ids that TimeZone::named knows; for an unknown one
// it returns nothing, as the last test shows.
TimeZone zone(const char* id) { return TimeZone::named(id).value(); }

// 2024-03-05 14:07:09 UTC
constexpr double instant = 1709647629.0;

TEST(DateFormatterTest, FormatsPatternsInLocalesAndZones) {
    struct Case {
        const char* pattern;
        const char* locale;
        const char* zone;
        const char* expected;
    };
    // The instant is 14:07:09 UTC, so Shanghai (+8 h) shows 22:07:09, New York in early March (-5
    // h) 09:07 and Kolkata (+5 h 30 min) 19:37. The quoted 'T' is literal text, while a bare Z
    // prints the offset as +0800.
    const Case cases[] = {
        {"yyyy-MM-dd'T'HH:mm:ss", "en_US_POSIX", "UTC", "2024-03-05T14:07:09"},
        {"yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "Asia/Shanghai", "2024-03-05 22:07:09"},
        {"MM-dd HH:mm", "zh_CN", "America/New_York", "03-05 09:07"},
        {"yyyy-MM-dd'T'HH:mm:ssZ", "en_US_POSIX", "Asia/Shanghai", "2024-03-05T22:07:09+0800"},
        {"yyyy年MM月dd日 HH:mm", "zh_CN", "Asia/Shanghai", "2024年03月05日 22:07"},
        {"EEE, MMM d", "en_US_POSIX", "UTC", "Tue, Mar 5"},
        {"EEEE", "zh_CN", "UTC", "星期二"},
        {"HH:mm", "en_US_POSIX", "Asia/Kolkata", "19:37"},
    };
    for (const Case& c : cases) {
        DateFormatter formatter(c.pattern, Locale(c.locale));
        formatter.setTimeZone(zone(c.zone));
        EXPECT_EQ(formatter.format(Date{instant}), c.expected) << c.pattern << " " << c.locale << " " << c.zone;
    }
}

TEST(DateFormatterTest, ParsesWholeTextsOnly) {
    struct Case {
        const char* pattern;
        const char* zone;
        const char* text;
        // An empty optional means the text has to be refused, not parsed in part.
        std::optional<double> expected;
    };
    // An offset in the text wins over the formatter's zone: 22:07:09+0800 is 14:07:09 UTC although
    // the zone is UTC. Without an offset the zone decides, so the same clock time in Shanghai
    // gives the same instant. Midnight there is 22:07:09, or 79629 seconds, before the instant:
    // 1709647629 - 79629 = 1709568000.
    const Case cases[] = {
        {"yyyy-MM-dd'T'HH:mm:ssZ", "UTC", "2024-03-05T22:07:09+0800", instant},
        {"yyyy-MM-dd'T'HH:mm:ss", "Asia/Shanghai", "2024-03-05T22:07:09", instant},
        {"yyyy-MM-dd HH:mm:ss", "UTC", "2024-03-05 14:07:09", instant},
        {"yyyy-MM-dd", "Asia/Shanghai", "2024-03-05", 1709568000.0}, // local midnight
        {"yyyy-MM-dd", "UTC", "2024-03-05 14:07:09", std::nullopt},  // trailing text
        {"yyyy-MM-dd HH:mm:ss", "UTC", "2024-03-05", std::nullopt},  // too short
        {"yyyy-MM-dd", "UTC", "2024-02-30", std::nullopt},           // no such day
        {"yyyy-MM-dd", "UTC", "2024-13-01", std::nullopt},
        {"yyyy-MM-dd", "UTC", "", std::nullopt},
        {"yyyy-MM-dd", "UTC", "not a date", std::nullopt},
        {"yyyy-MM-dd'T'HH:mm:ss", "UTC", "2024-03-05T14:07:09+0800", std::nullopt},
        {"yyyy-MM-dd'T'HH:mm:ssZ", "UTC", "2024-03-05T14:07:09", std::nullopt},
    };
    for (const Case& c : cases) {
        DateFormatter formatter(c.pattern, Locale::posix());
        formatter.setTimeZone(zone(c.zone));
        const std::optional<Date> parsed = formatter.parse(c.text);
        // Stops the test on a mismatch, so that the expected value is not dereferenced below when
        // it is empty.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.pattern << " <- " << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->timeIntervalSince1970, *c.expected) << c.pattern << " <- " << c.text;
        }
    }
}

TEST(DateFormatterTest, StylesFollowTheLocale) {
    struct Case {
        const char* locale;
        DateFormatter::Style date;
        DateFormatter::Style time;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US", DateFormatter::Style::mediumStyle, DateFormatter::Style::none, "Mar 5, 2024"},
        {"zh_CN", DateFormatter::Style::mediumStyle, DateFormatter::Style::none, "2024年3月5日"},
        {"zh_CN", DateFormatter::Style::mediumStyle, DateFormatter::Style::shortStyle, "2024年3月5日 22:07"},
        {"zh_CN", DateFormatter::Style::none, DateFormatter::Style::none, ""},
    };
    for (const Case& c : cases) {
        // Starts without a pattern; the locale and the two styles decide the layout. With both
        // styles set to none the result is an empty string.
        DateFormatter formatter;
        formatter.setLocale(Locale(c.locale));
        formatter.setTimeZone(zone("Asia/Shanghai"));
        formatter.setDateStyle(c.date);
        formatter.setTimeStyle(c.time);
        EXPECT_EQ(formatter.format(Date{instant}), c.expected) << c.locale;
    }
}

TEST(DateFormatterTest, DeviceZoneIsUsedUnlessSetAndUnknownZonesAreRefused) {
    // Tokyo is nine hours ahead of UTC, so a formatter that was given no zone shows 23:07 for
    // 14:07.
    TimeZone::setCurrent(zone("Asia/Tokyo"));
    EXPECT_EQ(DateFormatter("HH:mm", Locale::posix()).format(Date{instant}), "23:07");
    TimeZone::setCurrent(std::nullopt);
    EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons"));
    // The offset is asked for at an instant because a zone may have different offsets over the
    // year.
    EXPECT_EQ(zone("Asia/Shanghai").secondsFromGMT(Date{instant}), 8 * 3600);
}

} // namespace
