/*
 * Turns date texts into instants and back, using the device's current time zone where a text names
 * none. parse first tries a hand-written reader for the usual shapes and falls back to the
 * formatters in pattern order. Formatters and looked-up offsets live together in a Zone, which is
 * replaced when the device's zone changes. One mutex guards both the current Zone and the offset
 * tables.
 */
#include "Models/Coding/ApiDateReader.h"

#include <cmath>

#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"

namespace {

// The order matters: parse takes the first pattern that reads the text, and format uses entry 0.
constexpr std::array<const char*, 4> patterns = {
    "yyyy-MM-dd'T'HH:mm:ssZ",
    "yyyy-MM-dd'T'HH:mm:ss",
    "yyyy-MM-dd HH:mm:ss",
    "yyyy-MM-dd",
};

constexpr size_t maxRememberedOffsets = 4096;

// Checks its own bounds and leaves out untouched on failure, so callers may ask before they know
// the text's length.
bool digits(std::string_view text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int year, int month, int day) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // 2024-03-01 is day 0 of year 24 in era 5: 730485 + 8766 - 719468 = 19783.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

ApiDateReader& ApiDateReader::shared() {
    static ApiDateReader reader;
    return reader;
}

std::shared_ptr<ApiDateReader::Zone> ApiDateReader::currentZone() {
    const core::TimeZone timeZone = core::TimeZone::current();
    std::lock_guard lock(mutex_);
    // A changed zone gets a new Zone with an empty offset table, since remembered offsets hold for
    // one zone. A parse already running keeps the old one alive through its shared pointer.
    if (!zone_ || zone_->timeZone != timeZone) {
        auto zone = std::make_shared<Zone>(Zone{timeZone, {}, {}});
        for (size_t i = 0; i < patterns.size(); ++i) {
            auto formatter = std::make_shared<core::DateFormatter>(patterns[i], core::Locale::posix());
            formatter->setTimeZone(timeZone);
            zone->formatters[i] = std::move(formatter);
        }
        zone_ = std::move(zone);
    }
    return zone_;
}

std::optional<core::Date> ApiDateReader::parse(std::string_view text) {
    if (text.size() > maxTextLength) return std::nullopt;
    std::shared_ptr<Zone> zone = currentZone();
    if (std::optional<core::Date> date = parseCommonShape(text, *zone)) return date;
    for (const auto& formatter : zone->formatters) {
        if (std::optional<core::Date> date = formatter->parse(text)) return date;
    }
    return std::nullopt;
}

std::string ApiDateReader::format(core::Date date) { return currentZone()->formatters[0]->format(date); }

std::optional<core::Date> ApiDateReader::parseCommonShape(std::string_view text, Zone& zone) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test comes before the direct indexing, which would otherwise run past a short
    // text.
    if (!digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day))
        return std::nullopt;
    std::optional<int> offset;
    if (text.size() > 10) {
        if ((text[10] != 'T' && text[10] != ' ') || text.size() < 19 || !digits(text, 11, 2, hour) || text[13] != ':' ||
            !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
            return std::nullopt;
        if (text.size() > 19) {
            int zoneHours = 0, zoneMinutes = 0;
            if (text[10] != 'T' || text.size() != 24 || (text[19] != '+' && text[19] != '-') ||
                !digits(text, 20, 2, zoneHours) || !digits(text, 22, 2, zoneMinutes) || zoneHours > 23 ||
                zoneMinutes > 59)
                return std::nullopt;
            // "+0800" gives 28800 and "-0330" gives -12600. A stated "+0000" is still a value, so
            // it is not mistaken for local time.
            offset = (text[19] == '-' ? -1 : 1) * (zoneHours * 3600 + zoneMinutes * 60);
        }
    }
    // Failing here does not refuse the text; parse goes on to the formatters. The month is tested
    // before daysInMonth, which uses it as an array index.
    if (year < 1900 || year > 2199 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    const int64_t wallClock = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    if (offset) return core::Date{static_cast<double>(wallClock - *offset)};
    // Local wall-clock time to UTC: the offset at the first guess, then at the corrected instant.
    const int64_t guess = wallClock - offsetAt(zone, wallClock);
    // Where the offset goes from +1 to +2 hours at 01:00 UTC, local 01:30 first meets +2 and
    // guesses 23:30 the day before; the offset there is +1, giving the right 00:30 UTC.
    return core::Date{static_cast<double>(wallClock - offsetAt(zone, guess))};
}

// Zones change their offset only on quarter hours, so one question per quarter hour is enough.
int ApiDateReader::offsetAt(Zone& zone, int64_t utcSeconds) {
    // Rounds down also before 1970: second -1 belongs to quarter -1, where integer division would
    // give 0.
    const int64_t quarter = static_cast<int64_t>(std::floor(static_cast<double>(utcSeconds) / 900.0));
    // std::mutex is not recursive, so this must not be called with the lock held; currentZone has
    // released it by then.
    std::lock_guard lock(mutex_);
    auto known = zone.offsets.find(quarter);
    if (known != zone.offsets.end()) return known->second;
    const int offset = zone.timeZone.secondsFromGMT(core::Date{static_cast<double>(quarter * 900)});
    // A full table is emptied whole; dropped offsets are simply asked for again.
    if (zone.offsets.size() >= maxRememberedOffsets) zone.offsets.clear();
    zone.offsets.emplace(quarter, offset);
    return offset;
}
