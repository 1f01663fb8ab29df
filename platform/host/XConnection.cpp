#include "platform/host/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/host/DesktopDpi.h"

namespace ui {

namespace {

XErrorTrap* innermostTrap = nullptr;

// An error no trap expects is logged, and the program goes on without the failed request.
int handleXError(Display* display, XErrorEvent* event) {
    if (innermostTrap) {
        innermostTrap->record(event->error_code);
        return 0;
    }
    char text[160] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    core::systemLog("[WindowHost] X error: " + std::string(text) + " (request " + std::to_string(event->request_code) + "." +
                    std::to_string(event->minor_code) + ")");
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(_XDisplay* display) : display_(display), outer_(innermostTrap) {
    // Errors of earlier requests are not ours.
    XSync(display_, False);
    innermostTrap = this;
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    innermostTrap = outer_;
}

bool XErrorTrap::failed() {
    XSync(display_, False);
    return error_ != 0;
}

XErrorTrap* XErrorTrap::innermost() { return innermostTrap; }

XConnection::XConnection(_XDisplay* display) : display_(display) {
    // Every name in one round trip.
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PID",  "_NET_WM_NAME",
                           "UTF8_STRING",  "CLIPBOARD",        "TARGETS",      "INCR",
                           "ORV_SELECTION", "_NET_WORKAREA",   "_NET_CURRENT_DESKTOP"};
    constexpr int count = sizeof names / sizeof names[0];
    Atom atoms[count] = {};
    XInternAtoms(display_, const_cast<char**>(names), count, False, atoms);
    atoms_ = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7], atoms[8], atoms[9], atoms[10]};
}

XConnection::~XConnection() { XCloseDisplay(display_); }

namespace {

// Why a connection to the display failed, from what the socket said last: nothing listens there,
// the socket may not be opened, or the server closed the connection while setting it up (it
// refused the client, and said why on standard error, or it was resetting).
std::string connectionFailure(int error) {
    switch (error) {
    case 0: return "the name is not one of a display";
    case ECONNREFUSED:
    case ENOENT: return "no X server answers there";
    case EACCES:
    case EPERM: return "its socket may not be opened (" + std::string(std::strerror(error)) + ")";
    default: return "the server closed the connection while setting it up";
    }
}

// A server that resets when its last client leaves (Xvfb's default) closes a connection made while
// it does, and answers again within a fraction of a second: such a failure is tried again, after
// these pauses (in milliseconds), before the display counts as unavailable.
constexpr int retryPausesMs[] = {50, 100, 200, 400, 800};

bool mayAnswerLater(int error) {
    return error != 0 && error != ECONNREFUSED && error != ENOENT && error != EACCES && error != EPERM;
}

} // namespace

std::unique_ptr<XConnection> XConnection::open(std::string* why) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        if (why) *why = "DISPLAY is not set";
        return nullptr;
    }
    std::size_t attempt = 0;
    for (;;) {
        errno = 0;
        if (Display* display = XOpenDisplay(nullptr)) {
            XSetErrorHandler(handleXError);
            return std::unique_ptr<XConnection>(new XConnection(display));
        }
        const int error = errno;
        if (!mayAnswerLater(error) || attempt == std::size(retryPausesMs)) {
            if (why) *why = std::string("cannot connect to the X display ") + name + ": " + connectionFailure(error);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(retryPausesMs[attempt++]));
    }
}

int XConnection::screen() const { return DefaultScreen(display_); }

unsigned long XConnection::root() const { return RootWindow(display_, screen()); }

core::Size XConnection::screenSize() const {
    return core::Size(DisplayWidth(display_, screen()), DisplayHeight(display_, screen()));
}

std::optional<double> XConnection::dpi() const {
    if (std::optional<double> setting = desktopDpiSetting(display_)) return setting;
    const double widthMm = DisplayWidthMM(display_, screen()), heightMm = DisplayHeightMM(display_, screen());
    if (!(widthMm > 0) || !(heightMm > 0)) return std::nullopt;
    const core::Size pixels = screenSize();
    return std::hypot(pixels.width, pixels.height) / (std::hypot(widthMm, heightMm) / 25.4);
}

namespace {

// A property of 32-bit items of `type` on `window`; empty when it is not set.
std::vector<long> cardinals(Display* display, ::Window window, Atom property, long most) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, most, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_CARDINAL && format == 32) {
        // Xlib hands 32-bit items as longs.
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data) XFree(data);
    return values;
}

} // namespace

core::Size XConnection::usableArea() const {
    const core::Size screen = screenSize();
    const std::vector<long> area = cardinals(display_, root(), atoms_.netWorkarea, 4 * 64);
    if (area.size() < 4) return screen;
    std::size_t desktop = 0;
    if (const std::vector<long> current = cardinals(display_, root(), atoms_.netCurrentDesktop, 1);
        !current.empty() && current[0] >= 0 && static_cast<std::size_t>(current[0]) < area.size() / 4)
        desktop = static_cast<std::size_t>(current[0]);
    const long width = area[desktop * 4 + 2], height = area[desktop * 4 + 3];
    if (width <= 0 || height <= 0) return screen;
    return core::Size(static_cast<double>(width), static_cast<double>(height));
}

bool XConnection::waitForEvents(int milliseconds) const {
    // XPending sends what is buffered and reads what has arrived.
    if (XPending(display_) > 0) return true;
    if (milliseconds <= 0) return false;
    pollfd ready{ConnectionNumber(display_), POLLIN, 0};
    while (::poll(&ready, 1, milliseconds) < 0 && errno == EINTR) {
    }
    return XPending(display_) > 0;
}

} // namespace ui
