#include "platform/host/WindowHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/host/SDLAudioDevice.h"
#include "platform/host/XClipboard.h"
#include "platform/host/XConnection.h"
#include "platform/host/XPresenter.h"
#include "platform/host/XTextInput.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/system/Pasteboard.h"

namespace ui {

namespace {

// The connection displayAvailable() made, kept for the window host that follows (main thread).
std::unique_ptr<XConnection> heldConnection;

TouchSink noTouches;
ScrollSink noScrolling;
TextInputSink noText;

// Wheel notches to points of scrolling.
constexpr double pointsPerNotch = 40;
// Longest wait for an event before the run loop gets its turn, in milliseconds.
constexpr int frameIntervalMs = 1000 / 60;

// What the window hears of: drawing, keys, the mouse, focus, and being mapped.
constexpr long windowEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask | FocusChangeMask | StructureNotifyMask;

std::unique_ptr<XConnection> connect() {
    if (heldConnection) return std::move(heldConnection);
    std::string why;
    std::unique_ptr<XConnection> connection = XConnection::open(&why);
    if (!connection) core::systemLog("[WindowHost] " + why);
    return connection;
}

// The desktop's scale for a window of `size` points: from the DPI the desktop is set to (else the
// screen's own), and the room it leaves for windows.
double desktopScale(const XConnection* connection, Size size) {
    if (!connection) return 1;
    const std::optional<double> dpi = connection->dpi();
    return dpi ? WindowHost::scaleFor(*dpi, connection->usableArea(), size) : 1;
}

// A wheel button's scrolling, in notches: 4 and 5 the wheel up and down, 6 and 7 left and right.
std::optional<Size> wheelNotches(unsigned button) {
    switch (button) {
    case 4: return Size(0, -1);
    case 5: return Size(0, 1);
    case 6: return Size(-1, 0);
    case 7: return Size(1, 0);
    default: return std::nullopt;
    }
}

} // namespace

class WindowHost::Impl {
public:
    // The window's picture is made ready while the application launches and the window opens.
    explicit Impl(Options o) : options(resolve(std::move(o))), renderer(options.scale) {
        renderer.prepare(options.size);
    }

    // The desktop's scale needs the display, which the window then opens on.
    Options resolve(Options o) {
        if (heldConnection) connection = std::move(heldConnection);
        if (o.title.empty()) o.title = program_invocation_short_name;
        if (o.scale <= 0) {
            if (!connection) connection = connect();
            o.scale = desktopScale(connection.get(), o.size);
        }
        return o;
    }

    // Before options: resolving them may connect.
    std::unique_ptr<XConnection> connection;
    Options options;
    WindowRenderer renderer;
    // The main screen's size and scale before this window took them over.
    Screen screenBefore;
    TouchSink* touches = &noTouches;
    ScrollSink* scrolling = &noScrolling;
    TextInputSink* text = &noText;
    XClipboard clipboard;
    bool textInputWanted = false;
    bool running = false;
    bool fingerDown = false;
    core::Point lastMouse;
    std::function<void(const FirstFrameTimes&)> firstFrameHandler;
    bool presentedOnce = false;

    ::Window xWindow = 0;
    // The first frame's first request: what the window's exposures before it showed, it covers.
    unsigned long firstFrameRequest = 0;
    std::unique_ptr<XPresenter> presenter;
    std::unique_ptr<XTextInput> textInput;

    Display* display() const { return connection->display(); }
    core::Point toPoints(int x, int y) const { return {x / options.scale, y / options.scale}; }

    bool open() {
        if (!connection) connection = connect();
        if (!connection) return false;
        Display* d = display();
        const XConnection::Atoms& atoms = connection->atoms();
        const int width = static_cast<int>(std::lround(options.size.width * options.scale));
        const int height = static_cast<int>(std::lround(options.size.height * options.scale));
        const Size screen = connection->screenSize();
        const int x = std::max(0, static_cast<int>(screen.width - width) / 2);
        const int y = std::max(0, static_cast<int>(screen.height - height) / 2);

        XSetWindowAttributes attributes{};
        attributes.event_mask = windowEvents;
        // No background: the server leaves the window as it is until the first frame covers it.
        attributes.background_pixmap = None;
        xWindow =
            XCreateWindow(d, connection->root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
        if (!xWindow) {
            core::systemLog("[WindowHost] cannot open the window");
            return false;
        }
        std::string why;
        presenter = XPresenter::make(d, xWindow, width, height, &why);
        if (!presenter) {
            core::systemLog("[WindowHost] cannot show the window: " + why);
            close();
            return false;
        }

        // A fixed size, where it was put; it takes the keyboard, and asks to be closed rather than
        // being cut off.
        XSizeHints* sizes = XAllocSizeHints();
        sizes->flags = PPosition | PMinSize | PMaxSize;
        sizes->x = x;
        sizes->y = y;
        sizes->min_width = sizes->max_width = width;
        sizes->min_height = sizes->max_height = height;
        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XClassHint* classHint = XAllocClassHint();
        std::string className = program_invocation_short_name;
        classHint->res_name = className.data();
        classHint->res_class = className.data();
        XTextProperty title{};
        char* titleText = options.title.data();
        if (Xutf8TextListToTextProperty(d, &titleText, 1, XStdICCTextStyle, &title) < Success) title = {};
        XSetWMProperties(d, xWindow, title.value ? &title : nullptr, title.value ? &title : nullptr, nullptr, 0, sizes,
                         hints, classHint);
        if (title.value) XFree(title.value);
        XFree(sizes);
        XFree(hints);
        XFree(classHint);
        XChangeProperty(d, xWindow, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(options.title.data()),
                        static_cast<int>(options.title.size()));
        const long pid = ::getpid();
        XChangeProperty(d, xWindow, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        Atom protocols[] = {atoms.wmDeleteWindow};
        XSetWMProtocols(d, xWindow, protocols, 1);

        textInput = std::make_unique<XTextInput>(d, xWindow, windowEvents);
        if (textInputWanted) textInput->setActive(true);
        clipboard.attach(*connection, xWindow);
        XMapWindow(d, xWindow);
        XFlush(d);
        return true;
    }

    void close() {
        clipboard.detach();
        textInput.reset();
        presenter.reset();
        if (xWindow) {
            XDestroyWindow(display(), xWindow);
            XSync(display(), False);
        }
        xWindow = 0;
    }

    void handle(XEvent& e) {
        if (textInput && textInput->filter(e)) return;
        if (clipboard.handle(e)) return;
        switch (e.type) {
        case ClientMessage:
            if (e.xclient.message_type == connection->atoms().wmProtocols &&
                static_cast<Atom>(e.xclient.data.l[0]) == connection->atoms().wmDeleteWindow)
                running = false;
            break;
        case ButtonPress: {
            clipboard.setEventTime(e.xbutton.time);
            lastMouse = toPoints(e.xbutton.x, e.xbutton.y);
            if (const std::optional<Size> notches = wheelNotches(e.xbutton.button)) {
                scrolling->scroll(lastMouse, {notches->width * pointsPerNotch, notches->height * pointsPerNotch});
                break;
            }
            if (e.xbutton.button != Button1) break;
            fingerDown = true;
            touches->touchBegan(lastMouse);
            break;
        }
        case MotionNotify:
            lastMouse = toPoints(e.xmotion.x, e.xmotion.y);
            if (fingerDown) touches->touchMoved(lastMouse);
            break;
        case ButtonRelease:
            if (e.xbutton.button != Button1 || !fingerDown) break;
            clipboard.setEventTime(e.xbutton.time);
            fingerDown = false;
            lastMouse = toPoints(e.xbutton.x, e.xbutton.y);
            touches->touchEnded(lastMouse);
            break;
        case FocusIn:
        case FocusOut: {
            // Another program grabbing the keyboard for a moment (a global shortcut), or the focus
            // moving within the window, is no change of focus.
            if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyInferior ||
                e.xfocus.detail == NotifyPointer)
                break;
            const bool focused = e.type == FocusIn;
            if (textInput) textInput->setFocused(focused);
            if (!focused && fingerDown) {
                fingerDown = false;
                touches->touchCancelled(lastMouse);
            }
            break;
        }
        case Expose:
            // What the window showed is still in its picture: put back just the part uncovered
            // (nothing when the first frame came after it: the window being mapped).
            if (presentedOnce && presenter && e.xexpose.serial >= firstFrameRequest) {
                const XExposeEvent& x = e.xexpose;
                presenter->present(renderer.data(), renderer.stride(), {{x.x, x.y, x.width, x.height}});
            }
            break;
        case MappingNotify:
            // The keyboard's layout changed: keys are looked up in the new one.
            if (e.xmapping.request == MappingKeyboard || e.xmapping.request == MappingModifier)
                XRefreshKeyboardMapping(&e.xmapping);
            break;
        case KeyPress: {
            clipboard.setEventTime(e.xkey.time);
            if (!textInput) break;
            const XTextInput::Press press = textInput->translate(e);
            if (press.key) {
                if (*press.key == Key::Backspace) text->deleteBackward();
                else text->keyPressed(*press.key, press.shift);
            } else if (!press.text.empty()) {
                text->insertText(press.text);
            }
            break;
        }
        default: break;
        }
    }

    // Shows the repainted rectangles (points), each snapped out to whole pixels.
    void present(const std::vector<Rect>& rects) {
        std::vector<XPresenter::Box> boxes;
        boxes.reserve(rects.size());
        for (const Rect& r : rects) {
            const int left = static_cast<int>(std::floor(r.minX() * options.scale));
            const int top = static_cast<int>(std::floor(r.minY() * options.scale));
            const int right = static_cast<int>(std::ceil(r.maxX() * options.scale));
            const int bottom = static_cast<int>(std::ceil(r.maxY() * options.scale));
            boxes.push_back({left, top, right - left, bottom - top});
        }
        presenter->present(renderer.data(), renderer.stride(), boxes);
    }
};

WindowHost::WindowHost(Options options)
    : impl_(std::make_unique<Impl>(options)),
      window_(std::make_shared<Window>(Rect({0, 0}, options.size))) {
    // The window is the screen: hairlines and the pixel sizes pictures are decoded at follow the
    // scale it is drawn at, for as long as it exists.
    Screen& screen = Screen::main();
    impl_->screenBefore = screen;
    screen.bounds = Rect({0, 0}, impl_->options.size);
    screen.scale = impl_->options.scale;
}

WindowHost::~WindowHost() {
    if (impl_->xWindow) impl_->close();
    Screen& screen = Screen::main();
    screen.bounds = impl_->screenBefore.bounds;
    screen.scale = impl_->screenBefore.scale;
}

bool WindowHost::displayAvailable(std::string* why) {
    if (heldConnection) return true;
    // A display that answers stays connected until the next window host goes, so that its window
    // opens on it rather than connecting all over again.
    heldConnection = XConnection::open(why);
    return heldConnection != nullptr;
}

double WindowHost::scaleFor(double dpi, Size display, Size size) {
    if (!(dpi > 0) || !std::isfinite(dpi)) return 1;
    constexpr double maxScale = 4;
    double scale = std::clamp(std::round(dpi / 96), 1.0, maxScale);
    while (scale > 1 && (size.width * scale > display.width || size.height * scale > display.height)) --scale;
    return scale;
}

double WindowHost::scale() const { return impl_->options.scale; }

void WindowHost::setTouchSink(TouchSink* sink) { impl_->touches = sink ? sink : &noTouches; }
void WindowHost::setScrollSink(ScrollSink* sink) { impl_->scrolling = sink ? sink : &noScrolling; }
void WindowHost::setTextInputSink(TextInputSink* sink) { impl_->text = sink ? sink : &noText; }

void WindowHost::setTextInputActive(bool active) {
    impl_->textInputWanted = active;
    if (impl_->textInput) impl_->textInput->setActive(active);
}

ClipboardBridge& WindowHost::clipboard() { return impl_->clipboard; }

void WindowHost::setFirstFrameHandler(std::function<void(const FirstFrameTimes&)> handler) {
    impl_->firstFrameHandler = std::move(handler);
}

bool WindowHost::run() {
    using Clock = std::chrono::steady_clock;
    const auto millisecondsSince = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    FirstFrameTimes firstFrame;
    const Clock::time_point opening = Clock::now();
    if (!impl_->open()) return false;
    firstFrame.open = millisecondsSince(opening);
    const Clock::time_point opened = Clock::now();
    // Copy and paste in the window reach the desktop's clipboard while it is open.
    Pasteboard::general().setBridge(&impl_->clipboard);
    // The desktop's keyboard is the machine's own and covers none of the window: a text input
    // that takes the focus leaves everything where it is. The desktop's input method listens
    // while the keyboard is up.
    Keyboard& keyboard = Keyboard::shared();
    const bool keyboardWasOnScreen = keyboard.showsOnScreen();
    keyboard.setShowsOnScreen(false);
    auto& center = core::NotificationCenter::defaultCenter();
    const auto shown = center.addObserver(core::keyboardWillShowNotification, nullptr,
                                          [this](const core::Notification&) { setTextInputActive(true); });
    const auto hidden = center.addObserver(core::keyboardWillHideNotification, nullptr,
                                           [this](const core::Notification&) { setTextInputActive(false); });
    setTextInputActive(keyboard.isVisible());
    // Sound plays on the desktop's output (opened with the first sound, not here), and the camera
    // and microphone ask the user in the window.
    media::AudioOutput::installDevice(std::make_unique<SDLAudioDevice>());
    media::CaptureDevice::setAccessPrompt(media::CaptureDevice::alertPrompt());
    impl_->running = true;
    impl_->renderer.invalidateAll();
    auto& loop = core::RunLoop::main();
    Display* display = impl_->display();
    while (impl_->running) {
        // The first frame is drawn as soon as the window is open, without waiting for an event.
        if (impl_->connection->waitForEvents(impl_->presentedOnce ? frameIntervalMs : 0)) {
            while (impl_->running && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                impl_->handle(event);
            }
        }
        if (!impl_->running) break;
        loop.waitAndRun(0);
        const Clock::time_point drawing = Clock::now();
        const std::vector<Rect> rects = impl_->renderer.renderFrame(*window_);
        if (rects.empty()) continue;
        const Clock::time_point presenting = Clock::now();
        if (!impl_->presentedOnce) impl_->firstFrameRequest = NextRequest(display);
        impl_->present(rects);
        if (!impl_->presentedOnce) {
            impl_->presentedOnce = true;
            firstFrame.queue = std::chrono::duration<double, std::milli>(drawing - opened).count();
            firstFrame.draw = std::chrono::duration<double, std::milli>(presenting - drawing).count();
            firstFrame.present = millisecondsSince(presenting);
            if (impl_->firstFrameHandler) impl_->firstFrameHandler(firstFrame);
        }
        impl_->presenter->afterFrame();
    }
    center.removeObserver(shown);
    center.removeObserver(hidden);
    keyboard.setShowsOnScreen(keyboardWasOnScreen);
    media::CaptureDevice::setAccessPrompt(nullptr);
    media::AudioOutput::installDevice(nullptr);
    if (Pasteboard::general().bridge() == &impl_->clipboard) Pasteboard::general().setBridge(nullptr);
    impl_->close();
    impl_->presentedOnce = false;
    return true;
}

void WindowHost::stop() { impl_->running = false; }

} // namespace ui
