#pragma once

#include <optional>
#include <string_view>

namespace ui {

// The DPI the desktop asks windows to draw at: its Xft.dpi setting (the X resource desktops and
// `xrdb` set for a high-density screen), read from the X display DISPLAY names. None without an
// X display or without the setting.
std::optional<double> desktopDpiSetting();

// The DPI an Xft.dpi value gives ("192", "144.5"); none when it is no positive number.
std::optional<double> parseDpiSetting(std::string_view value);

} // namespace ui
