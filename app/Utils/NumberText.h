#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Numbers written for people, the same on every device (no locale, no grouping). A number that
// is not finite (a broken reply) is written "--" rather than "nan" or "inf"; a huge one is written
// out in full rather than failing.

// Two decimals, rounded: 12.5 gives "12.50".
std::string twoDecimals(double value);
// The whole part, cut toward zero: 9.9 gives "9", -9.9 gives "-9", 1e20 gives "100000000000000000000".
std::string wholeNumberText(double value);
// No decimals, rounded half to even as printf's "%.0f" rounds: 6.99 gives "7", 0.5 gives "0".
std::string roundedWholeText(double value);
// An amount of money in yuan, as every screen writes one: rounded to the cent, always with both
// decimals, no grouping: 30 gives "30.00", 1234.5 gives "1234.50", -12.5 gives "-12.50"; an
// amount that rounds to nothing gives "0.00" whichever side of 0 it lay.
std::string centsText(double yuan);
// A price, a balance or any other amount shown on its own: "¥" followed by centsText, "¥30.00",
// "¥-3.00"; "¥--" for a figure that is not finite.
std::string priceText(double yuan);
// The shortest text that reads back as the same number, with ".0" after a whole one: 10 gives
// "10.0", 5.5 gives "5.5".
std::string shortestDecimal(double value);
// A star and a rating in the shortest form: 4 gives "⭐ 4.0", 4.25 gives "⭐ 4.25". No rating reads
// "暂无评分": not a score of 0.
std::string starRatingText(std::optional<double> rating);
// What a value the server did not give reads: not known, never 0, "no" or a default.
inline constexpr const char* unknownText = "--";
// A count (likes, comments, followers) as a plain decimal number; "--" for one the server did not
// give, which is not known, not 0.
std::string countText(std::optional<int64_t> count);
