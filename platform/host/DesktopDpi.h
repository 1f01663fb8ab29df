#pragma once

#include <optional>
#include <string_view>

struct _XDisplay;

namespace ui {

// The DPI the desktop asks windows to draw at: its Xft.dpi setting (the X resource desktops and
// `xrdb` set for a high-density screen), as `display` has it. None without the setting.
std::optional<double> desktopDpiSetting(_XDisplay* display);

// The DPI an Xft.dpi value gives ("192", "144.5"); none when it is no positive number.
std::optional<double> parseDpiSetting(std::string_view value);

} // namespace ui
