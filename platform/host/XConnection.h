#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Geometry.h"

struct _XDisplay;

namespace ui {

// One connection to the X display that DISPLAY names, for the window host: the atoms it uses
// (interned together, in one round trip), what the desktop says about its DPI and usable area,
// and waiting on the connection. Main thread only.
//
// X errors do not end the program (Xlib's default): one that no XErrorTrap catches is logged and
// the request that caused it is dropped, as a window gone from under a request would otherwise
// end the process.
class XConnection {
public:
    // None when no display answers; `why` then says which and why not. A connection the server
    // closes while setting it up (one resetting as its last client left) is tried again a few
    // times within a second and a half.
    static std::unique_ptr<XConnection> open(std::string* why = nullptr);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    _XDisplay* display() const { return display_; }
    int screen() const;
    unsigned long root() const;

    struct Atoms {
        unsigned long wmProtocols = 0;
        unsigned long wmDeleteWindow = 0;
        unsigned long netWmPid = 0;
        unsigned long netWmName = 0;
        unsigned long utf8String = 0;
        unsigned long clipboard = 0;
        unsigned long targets = 0;
        unsigned long incr = 0;
        // The property of our window that selections are converted into.
        unsigned long selectionTransfer = 0;
        unsigned long netWorkarea = 0;
        unsigned long netCurrentDesktop = 0;
    };
    const Atoms& atoms() const { return atoms_; }

    // The DPI the desktop asks for: its Xft.dpi setting, else the screen's own (its size in
    // pixels over its size in millimetres, on the diagonal); none when neither is known.
    std::optional<double> dpi() const;
    // Where windows may go, in pixels: the current desktop's work area when the window manager
    // says (_NET_WORKAREA), else the whole screen.
    core::Size usableArea() const;
    core::Size screenSize() const;

    // Waits until events can be read or `milliseconds` pass (0 does not wait); true when there are
    // events to read. Sends what is buffered first.
    bool waitForEvents(int milliseconds) const;

private:
    explicit XConnection(_XDisplay* display);
    _XDisplay* display_;
    Atoms atoms_;
};

// Catches the X errors of the requests made while it exists, for a request that may fail (a shared
// memory segment the server cannot attach, a window of another client that went away). Nests.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has handled every request made so far; true when any of those made
    // while the trap exists failed.
    bool failed();

    // The innermost trap, which the connection's error handler hands an error to; null when none.
    static XErrorTrap* innermost();
    void record(int errorCode) { error_ = errorCode; }

private:
    _XDisplay* display_;
    XErrorTrap* outer_;
    int error_ = 0;
};

} // namespace ui
