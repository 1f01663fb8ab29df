/*
 * Formats and parses dates through an ICU formatter that is built on first use and kept until a
 * setting changes. The setters store their value and drop the cached engine; format() and parse()
 * take the mutex, fetch the engine and convert between seconds and ICU's milliseconds. An engine
 * without a format yields empty text or no date.
 */
#include "platform/core/DateFormatter.h"

#include <unicode/udat.h>

#include "platform/core/IcuText.h"

namespace core {

namespace {

UDateFormatStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
    case DateFormatter::Style::none: return UDAT_NONE;
    case DateFormatter::Style::shortStyle: return UDAT_SHORT;
    case DateFormatter::Style::mediumStyle: return UDAT_MEDIUM;
    case DateFormatter::Style::longStyle: return UDAT_LONG;
    case DateFormatter::Style::fullStyle: return UDAT_FULL;
    }
    return UDAT_NONE;
}

struct DateFormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};

} // namespace

struct DateFormatter::Engine {
    std::unique_ptr<UDateFormat, DateFormatCloser> format;
};

DateFormatter::DateFormatter() : locale_(Locale::current()), timeZone_(TimeZone::current()) {}

DateFormatter::DateFormatter(std::string pattern) : DateFormatter() { pattern_ = std::move(pattern); }

DateFormatter::DateFormatter(std::string pattern, Locale locale) : DateFormatter(std::move(pattern)) {
    locale_ = std::move(locale);
}

DateFormatter::~DateFormatter() = default;

// Only drops the engine; the next format() or parse() builds another from the settings of that
// moment.
void DateFormatter::invalidate() {
    std::lock_guard lock(mutex_);
    engine_.reset();
}

void DateFormatter::setDateFormat(std::string pattern) {
    pattern_ = std::move(pattern);
    invalidate();
}

void DateFormatter::setDateStyle(Style style) {
    dateStyle_ = style;
    // A pattern would win over the style just set, so choosing a style has to clear it.
    pattern_.clear();
    invalidate();
}

void DateFormatter::setTimeStyle(Style style) {
    timeStyle_ = style;
    pattern_.clear();
    invalidate();
}

void DateFormatter::setLocale(Locale locale) {
    locale_ = std::move(locale);
    invalidate();
}

void DateFormatter::setTimeZone(TimeZone zone) {
    timeZone_ = std::move(zone);
    invalidate();
}

// The engine is stored before ICU is opened, so a failed opening is remembered as an engine with a
// null format and is not tried again until a setter calls invalidate().
DateFormatter::Engine& DateFormatter::engine() const {
    if (engine_) return *engine_;
    engine_ = std::make_unique<Engine>();
    const std::string locale = locale_.identifier();
    const std::u16string zone = icutext::fromUtf8(timeZone_.identifier());
    UErrorCode status = U_ZERO_ERROR;
    if (!pattern_.empty()) {
        const std::u16string pattern = icutext::fromUtf8(pattern_);
        // UDAT_PATTERN in both style arguments makes ICU take the pattern instead of a predefined
        // style.
        engine_->format.reset(udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), zone.data(),
                                        static_cast<int32_t>(zone.size()), pattern.data(),
                                        static_cast<int32_t>(pattern.size()), &status));
    } else if (dateStyle_ != Style::none || timeStyle_ != Style::none) {
        // ICU expects the time style first and the date style second.
        engine_->format.reset(udat_open(icuStyle(timeStyle_), icuStyle(dateStyle_), locale.c_str(), zone.data(),
                                        static_cast<int32_t>(zone.size()), nullptr, -1, &status));
    }
    // Neither a pattern nor a style: the platform formats to the empty text.
    if (U_FAILURE(status)) engine_->format.reset();
    // Lenient parsing would roll 30 February over into March instead of refusing it.
    if (engine_->format) udat_setLenient(engine_->format.get(), false);
    return *engine_;
}

std::string DateFormatter::format(Date date) const {
    std::lock_guard lock(mutex_);
    const Engine& e = engine();
    if (!e.format) return {};
    const auto text = icutext::written([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        // ICU counts in milliseconds since 1970, so 1.5 seconds is passed as 1500.
        return udat_format(e.format.get(), date.timeIntervalSince1970 * 1000.0, buffer, capacity, nullptr, status);
    });
    return text ? icutext::toUtf8(*text) : std::string();
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
    std::lock_guard lock(mutex_);
    const Engine& e = engine();
    // The length is checked on the UTF-8 bytes, before any conversion or ICU work is spent on the
    // text.
    if (!e.format || text.empty() || text.size() > maxParseLength) return std::nullopt;
    const std::u16string input = icutext::fromUtf8(text);
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = udat_parse(e.format.get(), input.data(), static_cast<int32_t>(input.size()), &position, &status);
    // ICU stops quietly at the first character it cannot use. With the pattern yyyy-MM-dd,
    // "2024-01-02x" parses up to position 10 of 11 and is therefore refused.
    if (U_FAILURE(status) || position != static_cast<int32_t>(input.size())) return std::nullopt;
    return Date{millis / 1000.0};
}

} // namespace core
