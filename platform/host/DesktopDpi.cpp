/*
 * Looks up the desktop's Xft.dpi resource and parses its text into a positive number, giving none
 * when the setting is absent or malformed.
 */
#include "platform/host/DesktopDpi.h"

#include <X11/Xlib.h>

#include <charconv>
#include <cmath>

namespace ui {

std::optional<double> parseDpiSetting(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    double dpi = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    // The whole text must be consumed: "192dpi" parses as 192 but stops at the "d", so it is
    // refused. from_chars also accepts "inf" and "nan", hence the finite check.
    if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(dpi) || dpi <= 0) return std::nullopt;
    return dpi;
}

std::optional<double> desktopDpiSetting(_XDisplay* display) {
    const char* value = XGetDefault(display, "Xft", "dpi");
    if (!value) return std::nullopt;
    return parseDpiSetting(value);
}

} // namespace ui
