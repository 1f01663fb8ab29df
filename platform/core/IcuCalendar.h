#pragma once

// Internal to the platform: ICU's Gregorian calendar, for the calendar and time zone code.

#include <unicode/ucal.h>

#include <memory>
#include <string>

namespace core {

struct IcuCalendarCloser {
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};
using IcuCalendar = std::unique_ptr<UCalendar, IcuCalendarCloser>;

// A Gregorian calendar in the zone of that identifier (one ICU does not know is its Etc/Unknown, at
// GMT), with the weeks of `locale`, at the present moment; null when ICU makes none.
IcuCalendar openCalendar(const std::string& zone, const std::string& locale);

} // namespace core
