/*
 * Opens a calendar through ICU's C interface, which takes the zone as UTF-16 with its length but
 * the locale as a C string.
 */
#include "platform/core/IcuCalendar.h"

#include "platform/core/IcuText.h"

namespace core {

IcuCalendar openCalendar(const std::string& zone, const std::string& locale) {
    const std::u16string id = icutext::fromUtf8(zone);
    UErrorCode status = U_ZERO_ERROR;
    IcuCalendar calendar(ucal_open(id.data(), static_cast<int32_t>(id.size()), locale.c_str(), UCAL_GREGORIAN, &status));
    if (U_FAILURE(status)) calendar.reset();
    return calendar;
}

} // namespace core
