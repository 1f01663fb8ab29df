#include "platform/core/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace core {

namespace {

std::mutex& zoneOverrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<TimeZone>& overrideZone() {
    static std::optional<TimeZone> zone;
    return zone;
}

std::string idOf(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

} // namespace

std::optional<TimeZone> TimeZone::named(const std::string& identifier) {
    const std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
    return TimeZone(identifier);
}

TimeZone TimeZone::current() {
    {
        std::lock_guard lock(zoneOverrideMutex());
        if (overrideZone()) return *overrideZone();
    }
    static const TimeZone host = [] {
        const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        if (!zone || *zone == icu::TimeZone::getUnknown()) return TimeZone("GMT");
        return TimeZone(idOf(*zone));
    }();
    return host;
}

void TimeZone::setCurrent(std::optional<TimeZone> zone) {
    std::lock_guard lock(zoneOverrideMutex());
    overrideZone() = std::move(zone);
}

int TimeZone::secondsFromGMT(Date date) const {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier_)));
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(date.timeIntervalSince1970 * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

} // namespace core
