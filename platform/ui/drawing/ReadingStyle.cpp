/*
 * Chooses an appearance for a fill by comparing the luminance of its light and dark resolved
 * colours with one threshold.
 */
#include "platform/ui/drawing/ReadingStyle.h"

#include <cmath>

namespace ui {

namespace {

bool isLight(const Color& color) {
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // Mid grey (0.5 in each channel) comes to about 0.214, so it counts as light.
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue()) > 0.179;
}

} // namespace

UserInterfaceStyle styleReadingOn(const Color& fill) {
    const bool lightInLight = isLight(fill.resolved(UserInterfaceStyle::Light));
    const bool lightInDark = isLight(fill.resolved(UserInterfaceStyle::Dark));
    if (lightInLight == lightInDark) return lightInLight ? UserInterfaceStyle::Light : UserInterfaceStyle::Dark;
    return UserInterfaceStyle::Unspecified;
}

} // namespace ui
