#pragma once

namespace ui {

// Starts the system's font set-up (fontconfig reading its configuration and font caches) on a
// thread of its own, so that the first text laid out waits less for it, or not at all. Start-up
// calls it first thing on the main thread; the first text waits for it (waitForSystemFonts) and
// starts it when nothing has.
void startLoadingSystemFonts();
// Returns once the set-up is done, starting it first when it has not been started.
void waitForSystemFonts();

} // namespace ui
