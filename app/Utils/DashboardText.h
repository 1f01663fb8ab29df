#pragma once

#include <cstdint>
#include <string>

// Figures of the dashboards written for people (their amounts of money as priceText writes every
// amount), the same on every device (no locale, no
// grouping). A value that is not a number or not finite (a broken reply) is written "--" in place
// of the number, never "nan" or "inf", and never fails.

// Below 10000 (every negative value included) the plain integer; from 10000 up tenths of 万:
// 9999 gives "9999", 12345 gives "1.2万", -20000 gives "-20000".
std::string dashboardCount(int64_t value);
// A value that is already a percentage, one decimal: 12.34 gives "12.3%", 0.12 gives "0.1%";
// -0.04 and -0.0 give "0.0%".
std::string percentText(double percent);
// A growth percentage with "+" when it is 0 or more: 0 gives "+0.0%", -2.26 gives "-2.3%"; a
// negative zero or a fall that rounds to zero (-0.04) gives "0.0%", never "+-0.0%" or "-0.0%";
// not a number gives "--%" (no sign).
std::string growthRateText(double percent);
// Seconds: below 60 rounded "45秒"; from 60 up whole minutes and the seconds left, cut toward zero
// ("2分5秒"), with no hour unit. A duration too long for a 64-bit count of seconds is still
// written out in full.
std::string durationText(double seconds);
