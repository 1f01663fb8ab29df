#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/ui/drawing/PixelBuffer.h"

namespace windowwalk {

class ChildProcess;

// An X server of our own (Xvfb) on a display number no one else uses, with a connection that
// looks at it the way a window manager would: it finds the program's window, reads what the
// window shows and asks the window to close. Input goes through xdotool, never through here.
class VirtualDisplay {
public:
    struct Options {
        int width = 1000;
        int height = 1800;
        // The DPI the display reports and the desktop is set to (Xft.dpi): 96 per pixel of the
        // scale a window should use.
        int dpi = 96;
        // The server's log.
        std::filesystem::path log;
        // Bound on the server's start.
        double startSeconds = 30;
    };

    // Starts the server and connects; why not, when either fails.
    static std::expected<std::unique_ptr<VirtualDisplay>, std::string> start(const Options& options);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The top-level window that the process `pid` says is its own (_NET_WM_PID), once mapped.
    std::optional<unsigned long> findWindow(pid_t pid);
    std::optional<Geometry> geometry(unsigned long window);
    // What the window shows on the screen now.
    std::optional<ui::PixelBuffer> capture(unsigned long window);
    // Puts the characters of `text` that the keyboard lacks on keys of their own, as a keyboard
    // layout or an input method holding them would, so that xdotool types them as they are
    // instead of remapping a key for each (which a busy program may read after the mapping moved
    // on, and lose the character).
    bool bindCharacters(const std::string& text);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    bool requestClose(unsigned long window);

    struct Impl;

private:
    VirtualDisplay() = default;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<Impl> impl_;
    std::string name_;
};

// Writes `pixels` as a PNG (folders are made); why not, when it cannot.
std::expected<void, std::string> writePng(const ui::PixelBuffer& pixels, const std::filesystem::path& path);

} // namespace windowwalk
