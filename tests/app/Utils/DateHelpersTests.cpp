#include <gtest/gtest.h>

#include <string>

#include "Utils/DateHelpers.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace {

// A fixed "now" in a fixed zone and locale, restored after each test.
class DateHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::TimeZone::setCurrent(core::TimeZone::named("Asia/Shanghai"));
        core::Locale::setCurrent(core::Locale("en_US"));
        setNow("2024-03-15 10:00:00");
    }
    void TearDown() override {
        core::Date::setWallClock(nullptr);
        core::TimeZone::setCurrent(std::nullopt);
        core::Locale::setCurrent(std::nullopt);
    }

    static core::Date at(const char* text) {
        core::DateFormatter formatter("yyyy-MM-dd HH:mm:ss", core::Locale::posix());
        std::optional<core::Date> date = formatter.parse(text);
        EXPECT_TRUE(date) << text;
        return date.value_or(core::Date{});
    }
    void setNow(const char* text) {
        const double now = at(text).timeIntervalSince1970;
        core::Date::setWallClock([now] { return now; });
    }
};

} // namespace

TEST_F(DateHelpersTest, TimeAgoDisplayBoundaries) {
    struct Case {
        const char* date;
        const char* expected;
    };
    const Case cases[] = {
        {"2024-03-15 09:59:01", "刚刚"},                                       // 59 s
        {"2024-03-15 09:59:00", "1分钟前"},                                    // 60 s
        {"2024-03-15 09:58:30", "1分钟前"},                                    // 90 s
        {"2024-03-15 11:00:00", "刚刚"},                                       // an hour ahead
        {"2024-03-14 10:01:00", "23小时前"},                                   // 23 h 59 min
        {"2024-03-09 10:00:00", "6天前"},    {"2024-03-08 11:00:00", "6天前"}, // 6 d 23 h
        {"2024-03-08 10:00:00", "1周前"},                                      // 7 d
        {"2024-03-02 10:00:00", "1周前"},                                      // 13 d: 1 week and 6 days
        {"2024-02-15 10:00:00", "1个月前"},                                    // a calendar month of 29 days
        {"2023-12-25 10:00:00", "2个月前"},                                    // 2 months and 3 weeks
        {"2022-04-15 10:00:00", "1年前"},                                      // 1 year and 11 months
    };
    for (const Case& c : cases) EXPECT_EQ(timeAgoDisplay(at(c.date)), c.expected) << c.date;

    setNow("2023-03-01 08:00:00");
    EXPECT_EQ(timeAgoDisplay(at("2023-02-01 08:00:00")), "1个月前") << "a calendar month of 28 days";
}

TEST_F(DateHelpersTest, AbsoluteTextsFollowTheLocaleStyles) {
    const core::Date date = at("2024-03-15 10:05:09");
    EXPECT_EQ(dateString(date), "Mar 15, 2024");
    const std::string dateTime = dateTimeString(date);
    EXPECT_NE(dateTime.find("Mar 15, 2024"), std::string::npos) << dateTime;
    EXPECT_NE(dateTime.find("10:05"), std::string::npos) << dateTime;
    EXPECT_EQ(dateTime.find("10:05:09"), std::string::npos) << "the short time style has no seconds";

    core::Locale::setCurrent(core::Locale("zh_CN"));
    EXPECT_EQ(dateString(date), "2024年3月15日");
}

TEST_F(DateHelpersTest, RelativeStringIsAbbreviated) {
    core::Locale::setCurrent(core::Locale("zh_CN"));
    EXPECT_EQ(relativeString(at("2024-03-15 09:57:00")), "3分钟前");
    core::Locale::setCurrent(core::Locale("en_US"));
    EXPECT_EQ(relativeString(at("2024-03-13 10:00:00")), "2d ago");
}

// With no locale set, the app speaks its bundle's language (zh_CN): relative dates in Chinese and
// times on the 24-hour clock, whatever the machine's locale is.
TEST_F(DateHelpersTest, TextsAreInTheAppsLanguageWithoutALocaleSet) {
    core::Locale::setCurrent(std::nullopt);
    EXPECT_EQ(core::Locale::current().identifier(), "zh_CN");
    EXPECT_EQ(relativeString(at("2024-03-14 12:00:00")), "22小时前");
    const std::string evening = dateTimeString(at("2024-03-14 21:07:00"));
    EXPECT_NE(evening.find("21:07"), std::string::npos) << evening;
    EXPECT_EQ(evening.find("PM"), std::string::npos) << evening;
    EXPECT_EQ(evening.find("下午"), std::string::npos) << evening;
}

// The time of a message or a notice: today's alone, another day's after its day, another year's
// after its date, by the calendar of the device's zone (midnight, not 24 hours, ends a day).
TEST_F(DateHelpersTest, AMessageTimeSaysTheDayOfAnotherDay) {
    struct Case {
        const char* now;
        const char* sent;
        const char* expected;
    };
    const Case cases[] = {
        {"2024-03-15 10:00:00", "2024-03-15 00:00:00", "00:00"},
        {"2024-03-15 10:00:00", "2024-03-15 09:59:00", "09:59"},
        {"2024-03-15 10:00:00", "2024-03-15 23:59:00", "23:59"},
        {"2024-03-15 10:00:00", "2024-03-14 23:59:00", "03-14 23:59"},
        {"2024-03-15 00:10:00", "2024-03-14 23:59:00", "03-14 23:59"},
        {"2024-03-15 10:00:00", "2024-03-16 09:00:00", "03-16 09:00"},
        {"2024-03-15 10:00:00", "2024-01-01 08:05:00", "01-01 08:05"},
        {"2024-01-01 00:10:00", "2023-12-31 23:59:00", "2023-12-31 23:59"},
        {"2024-03-15 10:00:00", "2025-03-15 10:00:00", "2025-03-15 10:00"},
    };
    for (const Case& c : cases) {
        setNow(c.now);
        EXPECT_EQ(messageTimeText(at(c.sent)), c.expected) << c.sent << " at " << c.now;
    }
}
