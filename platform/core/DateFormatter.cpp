#include "platform/core/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace core {

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
    case DateFormatter::Style::mediumStyle: return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
    case DateFormatter::Style::fullStyle: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

} // namespace

struct DateFormatter::Engine {
    std::unique_ptr<icu::DateFormat> format;
};

DateFormatter::DateFormatter() : locale_(Locale::current()), timeZone_(TimeZone::current()) {}

DateFormatter::DateFormatter(std::string pattern) : DateFormatter() { pattern_ = std::move(pattern); }

DateFormatter::DateFormatter(std::string pattern, Locale locale) : DateFormatter(std::move(pattern)) {
    locale_ = std::move(locale);
}

DateFormatter::~DateFormatter() = default;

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

DateFormatter::Engine& DateFormatter::engine() const {
    if (engine_) return *engine_;
    engine_ = std::make_unique<Engine>();
    const icu::Locale locale(locale_.identifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    if (!pattern_.empty()) {
        engine_->format =
            std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_), locale, status);
    } else if (dateStyle_ != Style::none || timeStyle_ != Style::none) {
        engine_->format.reset(
            icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), locale));
    } else {
        // Neither a pattern nor a style: the platform formats to the empty text.
        engine_->format.reset();
    }
    if (U_FAILURE(status)) engine_->format.reset();
    if (engine_->format) {
        engine_->format->adoptTimeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone_.identifier())));
        engine_->format->setLenient(false);
    }
    return *engine_;
}

std::string DateFormatter::format(Date date) const {
    std::lock_guard lock(mutex_);
    const Engine& e = engine();
    if (!e.format) return {};
    icu::UnicodeString text;
    e.format->format(date.timeIntervalSince1970 * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
    std::lock_guard lock(mutex_);
    const Engine& e = engine();
    if (!e.format || text.empty() || text.size() > maxParseLength) return std::nullopt;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::ParsePosition position(0);
    const UDate millis = e.format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Date{millis / 1000.0};
}

} // namespace core
