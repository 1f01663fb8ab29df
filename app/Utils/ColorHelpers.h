#pragma once

#include <string>
#include <string_view>

#include "platform/ui/drawing/Color.h"

// Colours written as hexadecimal texts or 0–255 integer components, and the shades derived from
// them. All are pure functions; a colour is never changed, a new one is returned.

// "#RGB", "#RRGGBB" or "#AARRGGBB" (alpha first), with "#", "0x", "0X" or no prefix, blanks and
// line breaks around it ignored. Any other number of digits gives opaque white; a character that
// is not a hexadecimal digit ends the number read so far (nothing read: opaque black).
ui::Color colorWithHex(std::string_view hex);

// Red, green and blue clamped to 0...255; alpha as given.
ui::Color colorWithRGB(int red, int green, int blue, double alpha = 1.0);

// "#RRGGBB" for an opaque colour, "#AARRGGBB" otherwise, upper case; each component is cut
// toward zero (0.5 gives 7F).
std::string hexString(const ui::Color& color);

// Component-wise mix, alpha included: ratio 0 gives `color`, 1 gives `other`; the ratio is
// clamped to 0...1.
ui::Color blended(const ui::Color& color, const ui::Color& other, double ratio = 0.5);

// Mixed with opaque white (lighter) or black (darker) by `percentage` ÷ 100.
ui::Color lighter(const ui::Color& color, double percentage = 30);
ui::Color darker(const ui::Color& color, double percentage = 30);

// Luma (0.299 R + 0.587 G + 0.114 B) above 0.5; alpha plays no part.
bool isLightColor(const ui::Color& color);

// Black or white, whichever contrasts more with `background` (by relative luminance), in each
// appearance of a dynamic colour: for text on a fill that comes from data.
ui::Color readableTextColor(const ui::Color& background);
