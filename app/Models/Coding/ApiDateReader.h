#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"

namespace core {
class DateFormatter;
}

// Reads the dates of API replies: the first of "yyyy-MM-dd'T'HH:mm:ssZ", "yyyy-MM-dd'T'HH:mm:ss",
// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd" (locale en_US_POSIX) that reads the whole text, in the
// device's current time zone. The usual shapes (four-digit years from 1900 to 2199, two-digit
// fields, a +hhmm offset) are read directly, since a feed page holds many dates; anything else
// goes to the date formatters, which have the last word.
class ApiDateReader {
public:
    static ApiDateReader& shared();

    // Far above any date text (the longest pattern gives 24 characters). Longer texts are refused
    // before any formatter sees them: the formatters' number parsing takes quadratic time.
    static constexpr std::size_t maxTextLength = 64;

    std::optional<core::Date> parse(std::string_view text);
    // In the first pattern, for writers.
    std::string format(core::Date date);

private:
    struct Zone {
        core::TimeZone timeZone;
        std::array<std::shared_ptr<core::DateFormatter>, 4> formatters;
        // The zone's offset from GMT by quarter hour (UTC), as asked so far.
        std::unordered_map<int64_t, int> offsets;
    };

    std::shared_ptr<Zone> currentZone();
    std::optional<core::Date> parseCommonShape(std::string_view text, Zone& zone);
    int offsetAt(Zone& zone, int64_t utcSeconds);

    std::mutex mutex_;
    std::shared_ptr<Zone> zone_;
};
