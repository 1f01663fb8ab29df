#pragma once

#include <functional>
#include <optional>

#include "platform/ui/drawing/Color.h"

namespace ui {

// The appearance "system" stands for on this machine, as Screen::main() starts with it:
//   1. the user default `appearanceDefaultsKey` ("light" or "dark"), when set;
//   2. the desktop's colour-scheme preference, where one is readable (see below);
//   3. dark, the palette the app is designed on.
// A window's or view's override still decides below that.
UserInterfaceStyle systemAppearance();

inline constexpr const char* appearanceDefaultsKey = "AppleInterfaceStyle";

// Reads the desktop's preference: GTK_THEME ending in ":dark" or ":light", else the desktop
// settings' colour scheme (`gsettings get org.gnome.desktop.interface color-scheme`:
// 'prefer-dark' or 'prefer-light'), else none. Tests put a reader of their own in its place
// (nullptr puts this one back).
using DesktopColorSchemeReader = std::function<std::optional<UserInterfaceStyle>()>;
void setDesktopColorSchemeReader(DesktopColorSchemeReader reader);
std::optional<UserInterfaceStyle> desktopColorScheme();

} // namespace ui
