/*
 * Asks ICU about zones by opening a calendar for an identifier and reading the answer from it. The
 * calendar is opened anew for each lookup, so a TimeZone carries nothing but its identifier
 * string. The state shared between calls is the override, which setCurrent and current touch under
 * one mutex, and the host zone kept by current.
 */
#include "platform/core/TimeZone.h"

#include <unicode/ucal.h>

#include <mutex>

#include "platform/core/IcuCalendar.h"
#include "platform/core/IcuText.h"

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

// What ICU takes a zone it does not know for.
constexpr std::u16string_view unknownZone = u"Etc/Unknown";

} // namespace

std::optional<TimeZone> TimeZone::named(const std::string& identifier) {
    const IcuCalendar calendar = openCalendar(identifier, "");
    if (!calendar) return std::nullopt;
    const auto zone = icutext::written([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return ucal_getTimeZoneID(calendar.get(), buffer, capacity, status);
    });
    // ICU accepts an identifier it does not know and reports the unknown zone instead of failing,
    // so the name is read back and compared.
    if (!zone || *zone == unknownZone) return std::nullopt;
    return TimeZone(identifier);
}

TimeZone TimeZone::current() {
    {
        std::lock_guard lock(zoneOverrideMutex());
        if (overrideZone()) return *overrideZone();
    }
    // Reached only without an override. A zone ICU cannot name becomes GMT.
    static const TimeZone host = [] {
        const auto zone = icutext::written(
            [](UChar* buffer, int32_t capacity, UErrorCode* status) { return ucal_getHostTimeZone(buffer, capacity, status); });
        if (!zone || *zone == unknownZone) return TimeZone("GMT");
        return TimeZone(icutext::toUtf8(*zone));
    }();
    return host;
}

void TimeZone::setCurrent(std::optional<TimeZone> zone) {
    std::lock_guard lock(zoneOverrideMutex());
    overrideZone() = std::move(zone);
}

int TimeZone::secondsFromGMT(Date date) const {
    const IcuCalendar calendar = openCalendar(identifier_, "");
    if (!calendar) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once status holds a failure, so one check after the last call covers
    // all three.
    ucal_setMillis(calendar.get(), date.timeIntervalSince1970 * 1000.0, &status);
    const int32_t raw = ucal_get(calendar.get(), UCAL_ZONE_OFFSET, &status);
    const int32_t dst = ucal_get(calendar.get(), UCAL_DST_OFFSET, &status);
    if (U_FAILURE(status)) return 0;
    // Both offsets are in milliseconds: -18000000 raw plus 3600000 daylight saving gives -14400.
    return (raw + dst) / 1000;
}

} // namespace core
