#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace core {

// Dates to text and back, by a fixed pattern in Unicode date-pattern notation ("yyyy-MM-dd
// HH:mm:ss", "MM-dd HH:mm", "yyyy-MM-dd'T'HH:mm:ssZ") or by the locale's date and time styles.
// A set pattern wins over the styles. The locale and time zone start as the device's
// (Locale::current(), TimeZone::current()).
//
// Parsing is strict: the whole text must match the pattern and name a real date (no 30
// February); anything else reads as absent, and so does a text longer than maxParseLength, which
// no pattern or style produces (ICU reads long runs of digits in quadratic time). Once
// configured, safe to share between threads.
class DateFormatter {
public:
    enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };

    static constexpr std::size_t maxParseLength = 256;

    DateFormatter();
    explicit DateFormatter(std::string pattern);
    DateFormatter(std::string pattern, Locale locale);
    ~DateFormatter();

    void setDateFormat(std::string pattern);
    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    void setLocale(Locale locale);
    void setTimeZone(TimeZone zone);

    const std::string& dateFormat() const { return pattern_; }
    const Locale& locale() const { return locale_; }
    const TimeZone& timeZone() const { return timeZone_; }

    std::string format(Date date) const;
    std::optional<Date> parse(std::string_view text) const;

private:
    struct Engine;
    Engine& engine() const; // holding mutex_
    void invalidate();

    std::string pattern_;
    Style dateStyle_ = Style::none;
    Style timeStyle_ = Style::none;
    Locale locale_;
    TimeZone timeZone_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Engine> engine_;
};

} // namespace core
