/*
 * Converts between colours and hexadecimal text, and derives mixes, shades and contrasting text
 * colours. In colorWithHex the text is stripped of blanks and one prefix, then used twice: scanHex
 * gives its value and its character count picks the layout. Both shades go through blended, so
 * they share its clamping. Nothing here keeps state.
 */
#include "Utils/ColorHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/core/Text.h"

namespace {

std::optional<unsigned> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

bool hasHexPrefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Reads a hexadecimal number the way the platform's scanner does: leading blanks and one "0x" of
// its own are skipped, digits are taken up to the first character that is not one. No digit
// gives 0. Digits beyond 64 bits keep the value saturated, as the scanner does.
std::uint64_t scanHex(std::string_view text) {
    size_t position = 0;
    while (position < text.size() &&
           (text[position] == ' ' || text[position] == '\t' || text[position] == '\n' || text[position] == '\r'))
        ++position;
    if (hasHexPrefix(text.substr(position))) position += 2;
    std::uint64_t value = 0;
    for (; position < text.size(); ++position) {
        const std::optional<unsigned> digit = hexDigitValue(text[position]);
        if (!digit) break;
        // Another shift would push the top digit out. Once saturated, the value stays above this
        // limit, so later digits leave it unchanged.
        if (value > (UINT64_MAX >> 4)) value = UINT64_MAX;
        else value = (value << 4) | *digit;
    }
    return value;
}

// The clamp keeps a component outside 0...1 within two hexadecimal digits, which the fixed buffer
// in hexString counts on.
int componentByte(double component) { return std::clamp(static_cast<int>(component * 255.0), 0, 255); }

} // namespace

ui::Color colorWithHex(std::string_view hex) {
    const std::string trimmed = core::Text::trimmingWhitespaceAndNewlines(hex);
    // A view into `trimmed`, which has to live as long as `digits` is read.
    std::string_view digits = trimmed;
    if (digits.starts_with('#')) digits.remove_prefix(1);
    else if (hasHexPrefix(digits)) digits.remove_prefix(2);

    const std::uint64_t value = scanHex(digits);
    // Shifts a channel down, masks it and scales it to 0...1: "F80" gives 15/15, 8/15 and 0.
    const auto channel = [value](int shift, unsigned mask, double scale) {
        return static_cast<double>((value >> shift) & mask) / scale;
    };
    // Counts characters, not digits read: "12G" takes the three-digit layout with the value 0x12,
    // so red is 0, green 1/15 and blue 2/15.
    switch (core::Text::graphemeCount(digits)) {
    case 3: return ui::Color(channel(8, 0xF, 15), channel(4, 0xF, 15), channel(0, 0xF, 15), 1.0);
    case 6: return ui::Color(channel(16, 0xFF, 255), channel(8, 0xFF, 255), channel(0, 0xFF, 255), 1.0);
    case 8:
        return ui::Color(channel(16, 0xFF, 255), channel(8, 0xFF, 255), channel(0, 0xFF, 255), channel(24, 0xFF, 255));
    default: return ui::Color(1, 1, 1, 1);
    }
}

ui::Color colorWithRGB(int red, int green, int blue, double alpha) {
    const auto unit = [](int value) { return std::clamp(value, 0, 255) / 255.0; };
    return ui::Color(unit(red), unit(green), unit(blue), alpha);
}

std::string hexString(const ui::Color& color) {
    // Room for the longest form: "#", eight digits and the closing null.
    char text[10];
    // An exact comparison: an alpha of 0.999 is written in the long form, as FE.
    if (color.alpha() == 1.0)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", componentByte(color.red()), componentByte(color.green()),
                      componentByte(color.blue()));
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", componentByte(color.alpha()), componentByte(color.red()),
                      componentByte(color.green()), componentByte(color.blue()));
    return text;
}

ui::Color blended(const ui::Color& color, const ui::Color& other, double ratio) {
    const double t = std::clamp(ratio, 0.0, 1.0);
    const auto mix = [t](double a, double b) { return a * (1 - t) + b * t; };
    return ui::Color(mix(color.red(), other.red()), mix(color.green(), other.green()), mix(color.blue(), other.blue()),
                     mix(color.alpha(), other.alpha()));
}

// Alpha moves toward 1 too, so a translucent colour also grows more opaque: at 30, a component or
// alpha of 0.5 becomes 0.65.
ui::Color lighter(const ui::Color& color, double percentage) {
    return blended(color, ui::Color(1, 1, 1, 1), percentage / 100);
}

ui::Color darker(const ui::Color& color, double percentage) {
    return blended(color, ui::Color(0, 0, 0, 1), percentage / 100);
}

// Weighs the components as stored, without linearising them, so it can disagree with
// readableTextColor: grey 0.48 is not light here, yet gets black text there (luminance about
// 0.196).
bool isLightColor(const ui::Color& color) {
    return 0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue() > 0.5;
}

ui::Color readableTextColor(const ui::Color& background) {
    auto linear = [](double component) {
        // Undoes the sRGB transfer curve, since the luminance weights apply to linear light.
        return component <= 0.03928 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
    };
    auto readable = [&](const ui::Color& fill) {
        const double luminance =
            0.2126 * linear(fill.red()) + 0.7152 * linear(fill.green()) + 0.0722 * linear(fill.blue());
        // White's contrast is 1.05 / (L + 0.05), black's (L + 0.05) / 0.05; they meet at L ≈ 0.179.
        return luminance > 0.179 ? ui::Color::black() : ui::Color::white();
    };
    // Each appearance is resolved and judged separately, so a fill that is pale in light mode and
    // deep in dark mode gets black text in one and white in the other.
    return ui::Color::dynamic(readable(background.resolved(ui::UserInterfaceStyle::Light)),
                              readable(background.resolved(ui::UserInterfaceStyle::Dark)));
}
