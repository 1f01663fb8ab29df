#pragma once

namespace ui {

// Starts the system's font set-up (fontconfig reading its configuration and font caches, on
// Pango's own thread) for the calling thread, so that the first text it lays out waits less for
// it, or not at all. Start-up calls it first thing on the main thread.
void startLoadingSystemFonts();

} // namespace ui
