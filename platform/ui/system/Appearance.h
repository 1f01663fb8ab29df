#pragma once

#include <chrono>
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

// Reads the desktop's preference: GTK_THEME ending in ":dark" or ":light", else, in a desktop
// session (a session bus address is set), the desktop settings' colour scheme read in-process
// (org.gnome.desktop.interface color-scheme: 'prefer-dark' or 'prefer-light', where that schema
// is installed), else none. Tests put a reader of their own in its place (nullptr puts this one
// back).
using DesktopColorSchemeReader = std::function<std::optional<UserInterfaceStyle>()>;
void setDesktopColorSchemeReader(DesktopColorSchemeReader reader);
std::optional<UserInterfaceStyle> desktopColorScheme();

// Starts reading the desktop's preference on a thread of its own, so that the first window need
// not wait for the settings to load; start-up calls it first thing. The next desktopColorScheme()
// answers what that read found, waiting for it up to a tenth of a second (past that, none, and
// the system log says so once); later ones read afresh. A call while a read waits to be taken
// does nothing.
void startReadingDesktopColorScheme();
// How long desktopColorScheme() has waited for that read, in milliseconds (for start-up's timing).
double desktopColorSchemeWaitedMilliseconds();
// How long desktopColorScheme() waits for that read at most: a tenth of a second unless set. A test
// of what the read finds sets it long, so that the read decides and not how busy the machine is.
// Returns the limit it replaces.
std::chrono::milliseconds setDesktopColorSchemeWaitLimit(std::chrono::milliseconds limit);

} // namespace ui
