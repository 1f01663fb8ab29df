#pragma once

#include <string>

#include "platform/core/Date.h"

// Texts of a point in time, in the device's current locale, calendar and time zone. Nothing is
// kept between calls.

// The date in the locale's medium style, without the time.
std::string dateString(core::Date date);
// The date in the medium style and the time in the short style (hours and minutes).
std::string dateTimeString(core::Date date);
// The time elapsed since `date`: the first of years, months, weeks, days, hours and minutes (each
// what the larger units left, cut off) that is at least 1, as "3天前", "1周前", "2个月前"...;
// "刚刚" for less than a minute or a moment still to come.
std::string timeAgoDisplay(core::Date date);
// The locale's relative text with abbreviated units, relative to now.
std::string relativeString(core::Date date);
