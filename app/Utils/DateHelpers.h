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
// When a message or a notice was sent, as the lists and chats write it: the hour and minute for
// one of today ("10:55"), the day before them for another day ("03-14 11:02"), and the year too for
// another year than this one ("2023-12-31 23:59").
std::string messageTimeText(core::Date date);
