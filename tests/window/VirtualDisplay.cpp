/*
 * Runs a private Xvfb and acts on it through one Xlib connection. start learns the display number
 * from a pipe the server writes to, connects, and sets the DPI resource; the other methods use
 * that connection, so they need a display that start returned. Xlib reports errors later than the
 * call that caused them, so the methods that change something clear lastXError, send their
 * requests, call XSync and only then look at it. writePng stands apart and turns a captured
 * picture into a file.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <set>
#include <vector>

#include "ChildProcess.h"
#include "platform/ui/images/Image.h"

namespace windowwalk {

namespace {

constexpr const char* serverPath = "/usr/bin/Xvfb";

// Xlib's default reaction to an error (a window gone between two calls) ends the process; here
// it only fails the call that caused it.
int lastXError = 0;
// The handler serves the whole process, and Xlib ignores its return value. Only the latest code is
// kept, so a caller must reset lastXError before the requests it wants to judge.
int recordXError(Display*, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

// Reads the display number Xvfb writes once it listens.
std::optional<std::string> readDisplayNumber(int fd, double seconds) {
    std::string text;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    // The number may arrive in pieces, so reading goes on until its newline. The time left is
    // recomputed on each pass, which keeps the bound over all of them.
    while (text.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(left));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Zero bytes mean that the write end was closed, as when the server ended before it was
        // listening. This reports it at once instead of waiting out the bound.
        if (n <= 0) return std::nullopt;
        text.append(buffer, static_cast<size_t>(n));
    }
    text.erase(text.find('\n'));
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return text;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One 8-bit channel out of a pixel, whatever the mask.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // Without this, the search for the lowest set bit below would never end.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // The value is scaled from the mask's width to 0..255. With red mask 0xf800 and pixel 0x8000,
    // shift is 11, value 16 and max 31, giving 16 * 255 / 31 = 131; a full 31 gives 255.
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(value * 255 / max);
}

} // namespace

// Keeps the Xlib types out of the header, and closes the connection if one was opened.
struct VirtualDisplay::Impl {
    Display* display = nullptr;
    ~Impl() {
        if (display) XCloseDisplay(display);
    }
};

// Once the server runs, it belongs to `result`, so a later failure return also stops it through
// the destructor.
std::expected<std::unique_ptr<VirtualDisplay>, std::string> VirtualDisplay::start(const Options& options) {
    if (::access(serverPath, X_OK) != 0)
        return std::unexpected(std::string(serverPath) + " is not installed: scripts/install-deps installs it (xvfb)");
    int pipe[2];
    // Close-on-exec keeps the pipe out of the server except as the descriptor 3 that ChildProcess
    // makes for it.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return std::unexpected("no pipe for Xvfb's display number");

    ChildProcess::Options server;
    server.arguments = {serverPath,  "-displayfd",
                        "3",         "-screen",
                        "0",         std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
                        "-dpi",      std::to_string(options.dpi),
                        "-nolisten", "tcp",
                        "-noreset"};
    server.environment = environmentWith({});
    server.output = options.log;
    server.descriptor3 = pipe[1];
    // Our write end is closed right after, whether or not the start worked. Only then does
    // readDisplayNumber see the end of the pipe when the server dies early.
    auto started = ChildProcess::start(server);
    ::close(pipe[1]);
    if (!started) {
        ::close(pipe[0]);
        return std::unexpected(started.error());
    }
    std::unique_ptr<VirtualDisplay> result(new VirtualDisplay());
    result->server_ = std::move(*started);
    const std::optional<std::string> number = readDisplayNumber(pipe[0], options.startSeconds);
    ::close(pipe[0]);
    if (!number)
        return std::unexpected("Xvfb gave no display number within " + std::to_string(options.startSeconds) +
                               " s; its log: " + readText(options.log));
    result->name_ = ":" + *number;

    // Installed before connecting, so that no request on this connection meets Xlib's default
    // handler.
    XSetErrorHandler(recordXError);
    result->impl_ = std::make_unique<Impl>();
    result->impl_->display = XOpenDisplay(result->name_.c_str());
    if (!result->impl_->display) return std::unexpected("cannot connect to Xvfb on " + result->name_);
    // The desktop's DPI setting, as `xrdb` leaves it for a high-density screen.
    Display* display = result->impl_->display;
    // A dpi of 192 gives "Xft.dpi:", a tab, 192 and a newline. The property replaces the whole
    // resource string, which is fine on a server just started.
    const std::string resources = "Xft.dpi:\t" + std::to_string(options.dpi) + "\n";
    lastXError = 0;
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()), static_cast<int>(resources.size()));
    // Waits until the server has handled the change, so that an error from it has reached
    // lastXError by the next line.
    XSync(display, False);
    if (lastXError != 0) return std::unexpected("cannot set the display's Xft.dpi");
    return result;
}

// The connection goes before the server. Closing it still talks to the server, and Xlib ends the
// process when a connection breaks. Both members may be null after a start that failed halfway.
VirtualDisplay::~VirtualDisplay() {
    impl_.reset();
    if (server_) server_->stop();
}

// Looks at the root's direct children only, which is where top-level windows are when no window
// manager puts them in frames. None is also the answer while the window is not mapped yet, so
// callers can poll.
std::optional<unsigned long> VirtualDisplay::findWindow(pid_t pid) {
    Display* display = impl_->display;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<unsigned long> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A window may go away after the tree was listed; the call then fails and the window is
        // skipped.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        // Asks for one 32-bit item of type CARDINAL. Xlib hands out format 32 items as unsigned
        // long, even where that is 64 bits wide, hence the cast below. A property that is absent
        // or of another type fails the checks on the item.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success &&
            value && format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid)
            found = children[i];
        // Freed whether or not it matched, as Xlib allocates the value per call.
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
}

// The position is relative to the parent window, so for a direct child of the root it is the place
// on the screen.
std::optional<VirtualDisplay::Geometry> VirtualDisplay::geometry(unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(impl_->display, window, &attributes)) return std::nullopt;
    return Geometry{attributes.x, attributes.y, attributes.width, attributes.height};
}

std::optional<ui::PixelBuffer> VirtualDisplay::capture(unsigned long window) {
    const auto shape = geometry(window);
    if (!shape || shape->width <= 0 || shape->height <= 0) return std::nullopt;
    // The server refuses this for a window that is not viewable or reaches off the screen, or if
    // it shrank since its size was read. recordXError lets that come back as a null image instead
    // of ending the process.
    XImage* image = XGetImage(impl_->display, window, 0, 0, static_cast<unsigned>(shape->width),
                              static_cast<unsigned>(shape->height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    ui::PixelBuffer pixels(shape->width, shape->height);
    std::vector<std::uint8_t>& bytes = pixels.bytes();
    // The usual 24-bit layout in 32-bit little-endian pixels, whose bytes can be copied directly.
    // Other layouts take the slower way through XGetPixel and the masks.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                       image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int y = 0; y < shape->height; ++y) {
        std::uint8_t* out = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(shape->width) * 4;
        // Source rows are stepped by bytes_per_line, since they may be padded; the output rows are
        // packed at four bytes a pixel.
        const auto* row =
            reinterpret_cast<const std::uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < shape->width; ++x, out += 4) {
            if (plain) {
                // The bytes lie as blue, green, red in memory: pixel 0x112233 is stored as 33 22
                // 11, so red 0x11 is at offset 2. The output order is red, green, blue, alpha.
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4];
            } else {
                const unsigned long pixel = XGetPixel(image, x, y);
                out[0] = channel(pixel, image->red_mask);
                out[1] = channel(pixel, image->green_mask);
                out[2] = channel(pixel, image->blue_mask);
            }
            // The window's fourth byte is not an alpha value, so the picture is made opaque.
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Text that is not valid UTF-8, or that needs more keys than are free, is refused before the
// mapping is touched. Characters already on a key are left there, so binding the same text again
// changes nothing.
bool VirtualDisplay::bindCharacters(const std::string& text) {
    Display* display = impl_->display;
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (!map) return false;
    std::set<KeySym> present;
    std::vector<int> freeCodes;
    for (int code = minCode; code <= maxCode; ++code) {
        // The table holds perCode keysyms for each keycode, starting at minCode. With minCode 8
        // and perCode 7, code 10 starts at entry 14.
        const KeySym* syms = map + static_cast<ptrdiff_t>(code - minCode) * perCode;
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            if (syms[i] != NoSymbol) {
                present.insert(syms[i]);
                empty = false;
            }
        // Only keycodes without a single keysym are taken, so no existing key loses its meaning.
        if (empty) freeCodes.push_back(code);
    }
    XFree(map);

    // A character's keysym: Latin-1 as it is, the rest of Unicode at 0x1000000 + its code point.
    std::vector<KeySym> wanted;
    for (int32_t at = 0, length = static_cast<int32_t>(text.size()); at < length;) {
        UChar32 c = 0;
        // Moves `at` past one whole character and gives a negative value for malformed bytes.
        U8_NEXT(text.data(), at, length, c);
        if (c < 0) return false;
        // For example, U+00E9 stays 0xe9, while U+FF01 becomes 0x100ff01.
        const KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x1000000 + c);
        // A character repeated in the text takes one key, not one for each time it occurs.
        if (!present.contains(sym) && std::ranges::find(wanted, sym) == wanted.end()) wanted.push_back(sym);
    }
    if (wanted.size() > freeCodes.size()) return false;
    lastXError = 0;
    for (size_t i = 0; i < wanted.size(); ++i) {
        std::vector<KeySym> syms(static_cast<size_t>(perCode), NoSymbol);
        syms[0] = wanted[i];
        // The shifted position gets the same keysym, so the key gives its character with or
        // without Shift.
        if (perCode > 1) syms[1] = wanted[i];
        XChangeKeyboardMapping(display, freeCodes[i], perCode, syms.data(), 1);
    }
    // Returns after the server has handled the new mappings, so the caller may type right away.
    XSync(display, False);
    return lastXError == 0;
}

// True means that the message was sent without an error, not that the window closed: the program
// decides what to do with it, and the caller has to wait for the outcome.
bool VirtualDisplay::requestClose(unsigned long window) {
    Display* display = impl_->display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    lastXError = 0;
    // With an empty event mask, the server delivers the event to the client that created the
    // window. A window already gone shows up as an error after the XSync, not in `sent`.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0 && lastXError == 0;
}

std::expected<void, std::string> writePng(const ui::PixelBuffer& pixels, const std::filesystem::path& path) {
    const auto image = ui::Image::fromPixels(pixels, 1);
    if (!image) return std::unexpected("an empty picture");
    std::error_code error;
    // A failure here is not checked by itself, because opening the file in a missing folder then
    // fails and is reported below.
    std::filesystem::create_directories(path.parent_path(), error);
    const std::vector<std::uint8_t> png = image->pngData();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the last bytes, so a failed flush, as on a full disk, also shows in the
    // check that follows. A failed open leaves the stream in the same failed state.
    out.close();
    if (!out) return std::unexpected("cannot write " + path.string());
    return {};
}

} // namespace windowwalk
