#include "platform/host/WindowHost.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/host/DesktopDpi.h"
#include "platform/host/SDLAudioDevice.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/system/Pasteboard.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace ui {

namespace {

// The video set up by displayAvailable() and kept for the window host that follows (main thread).
bool displayHeld = false;

TouchSink noTouches;
ScrollSink noScrolling;
TextInputSink noText;

// Wheel notches to points of scrolling.
constexpr double pointsPerNotch = 40;
// Longest wait for an event before the run loop gets its turn, in seconds.
constexpr double frameInterval = 1.0 / 60.0;

class SdlClipboard final : public ClipboardBridge {
public:
    std::optional<std::string> text() const override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text) return std::nullopt;
        std::string result(text);
        SDL_free(text);
        return result;
    }
    void setText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
};

std::optional<Key> keyFor(const SDL_Keysym& key) {
    const bool command = (key.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    if (command) {
        switch (key.sym) {
        case SDLK_c: return Key::Copy;
        case SDLK_x: return Key::Cut;
        case SDLK_v: return Key::Paste;
        case SDLK_a: return Key::SelectAll;
        default: return std::nullopt;
        }
    }
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_TAB: return Key::Tab;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    default: return std::nullopt;
    }
}

// The desktop's scale for a window of `size` points on the display SDL opens: from the DPI the
// desktop is set to, else from the display's own size.
double desktopScale(Size size) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    float measured = 0;
    SDL_Rect usable{};
    double scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        std::optional<double> dpi = desktopDpiSetting();
        if (!dpi && SDL_GetDisplayDPI(0, &measured, nullptr, nullptr) == 0) dpi = measured;
        if (dpi) scale = WindowHost::scaleFor(*dpi, Size(usable.w, usable.h), size);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return scale;
}

WindowHost::Options resolved(WindowHost::Options options) {
    if (options.scale <= 0) options.scale = desktopScale(options.size);
    return options;
}

} // namespace

class WindowHost::Impl {
public:
    // The window's picture is made ready while the application launches and the window opens.
    explicit Impl(Options o) : options(resolved(std::move(o))), renderer(options.scale) { renderer.prepare(options.size); }

    Options options;
    WindowRenderer renderer;
    // The main screen's size and scale before this window took them over.
    Screen screenBefore;
    TouchSink* touches = &noTouches;
    ScrollSink* scrolling = &noScrolling;
    TextInputSink* text = &noText;
    SdlClipboard clipboard;
    bool textInputWanted = false;
    bool running = false;
    bool fingerDown = false;
    core::Point lastMouse;
    std::function<void(const FirstFrameTimes&)> firstFrameHandler;
    bool presentedOnce = false;

    SDL_Window* sdlWindow = nullptr;

    core::Point toPoints(int x, int y) const { return {x / options.scale, y / options.scale}; }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            core::systemLog(std::string("[WindowHost] cannot start the display: ") + SDL_GetError());
            return false;
        }
        const int width = static_cast<int>(std::lround(options.size.width * options.scale));
        const int height = static_cast<int>(std::lround(options.size.height * options.scale));
        // The frames are drawn in memory already: on X they go straight to the window (shared
        // memory where the server has it), rather than through a texture of a GPU renderer, whose
        // set-up (an OpenGL driver, a software rasteriser where there is no GPU) costs more than
        // the whole rest of start-up. Other video drivers put the window's pixels where they can.
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "x11")
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
        if (!sdlWindow || !SDL_GetWindowSurface(sdlWindow)) {
            core::systemLog(std::string("[WindowHost] cannot open the window: ") + SDL_GetError());
            close();
            return false;
        }
        if (textInputWanted) SDL_StartTextInput();
        else SDL_StopTextInput();
        return true;
    }

    void close() {
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            fingerDown = true;
            lastMouse = toPoints(e.button.x, e.button.y);
            touches->touchBegan(lastMouse);
            break;
        case SDL_MOUSEMOTION:
            lastMouse = toPoints(e.motion.x, e.motion.y);
            if (fingerDown) touches->touchMoved(lastMouse);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !fingerDown) break;
            fingerDown = false;
            lastMouse = toPoints(e.button.x, e.button.y);
            touches->touchEnded(lastMouse);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && fingerDown) {
                fingerDown = false;
                touches->touchCancelled(lastMouse);
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) renderer.invalidateAll();
            break;
        case SDL_MOUSEWHEEL: {
            const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            scrolling->scroll(lastMouse, {e.wheel.preciseX * pointsPerNotch * sign, -e.wheel.preciseY * pointsPerNotch * sign});
            break;
        }
        case SDL_TEXTEDITING: text->setMarkedText(e.edit.text, e.edit.start); break;
        case SDL_TEXTINPUT: text->insertText(e.text.text); break;
        case SDL_KEYDOWN:
            if (auto key = keyFor(e.key.keysym)) {
                if (*key == Key::Backspace) text->deleteBackward();
                else text->keyPressed(*key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
            }
            break;
        default: break;
        }
    }

    // Copies the repainted rectangles into the window's pixels (converting to the display's
    // format where it differs) and shows just those.
    void present(const std::vector<Rect>& rects) {
        const std::uint8_t* pixels = renderer.data();
        SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
        if (!pixels || !surface) return;
        const int w = std::min(renderer.pixelWidth(), surface->w), h = std::min(renderer.pixelHeight(), surface->h);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        std::vector<SDL_Rect> boxes;
        boxes.reserve(rects.size());
        for (const Rect& r : rects) {
            SDL_Rect box;
            box.x = std::clamp(static_cast<int>(std::floor(r.minX() * options.scale)), 0, w);
            box.y = std::clamp(static_cast<int>(std::floor(r.minY() * options.scale)), 0, h);
            box.w = std::clamp(static_cast<int>(std::ceil(r.maxX() * options.scale)), 0, w) - box.x;
            box.h = std::clamp(static_cast<int>(std::ceil(r.maxY() * options.scale)), 0, h) - box.y;
            if (box.w <= 0 || box.h <= 0) continue;
            auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(box.y) * surface->pitch +
                           box.x * surface->format->BytesPerPixel;
            SDL_ConvertPixels(box.w, box.h, SDL_PIXELFORMAT_ARGB8888,
                              pixels + static_cast<std::ptrdiff_t>(box.y) * renderer.stride() + box.x * 4, renderer.stride(),
                              surface->format->format, target, surface->pitch);
            boxes.push_back(box);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!boxes.empty()) SDL_UpdateWindowSurfaceRects(sdlWindow, boxes.data(), static_cast<int>(boxes.size()));
    }
};

WindowHost::WindowHost(Options options)
    : impl_(std::make_unique<Impl>(options)), window_(std::make_shared<Window>(Rect({0, 0}, options.size))) {
    // The window is the screen: hairlines and the pixel sizes pictures are decoded at follow the
    // scale it is drawn at, for as long as it exists.
    Screen& screen = Screen::main();
    impl_->screenBefore = screen;
    screen.bounds = Rect({0, 0}, impl_->options.size);
    screen.scale = impl_->options.scale;
}

WindowHost::~WindowHost() {
    if (impl_->sdlWindow) impl_->close();
    if (displayHeld) {
        displayHeld = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Screen& screen = Screen::main();
    screen.bounds = impl_->screenBefore.bounds;
    screen.scale = impl_->screenBefore.scale;
}

bool WindowHost::displayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display server SDL falls back to drivers that draw nowhere; that is no display,
    // unless such a driver was asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool real = driver && ((asked && *asked) || (std::string_view(driver) != "offscreen" &&
                                                       std::string_view(driver) != "dummy"));
    // A display that answers stays connected until the next window host goes, so that its window
    // opens on it rather than connecting and setting the video up all over again.
    if (!real || displayHeld) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    else displayHeld = true;
    return real;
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
    if (!impl_->sdlWindow) return;
    if (active) SDL_StartTextInput();
    else SDL_StopTextInput();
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
    // The desktop's input method listens while the simulated keyboard is up.
    auto& center = core::NotificationCenter::defaultCenter();
    const auto shown = center.addObserver(core::keyboardWillShowNotification, nullptr,
                                          [this](const core::Notification&) { setTextInputActive(true); });
    const auto hidden = center.addObserver(core::keyboardWillHideNotification, nullptr,
                                           [this](const core::Notification&) { setTextInputActive(false); });
    setTextInputActive(Keyboard::shared().isVisible());
    // Sound plays on the desktop's output (opened with the first sound, not here), and the camera
    // and microphone ask the user in the window.
    media::AudioOutput::installDevice(std::make_unique<SDLAudioDevice>());
    media::CaptureDevice::setAccessPrompt(media::CaptureDevice::alertPrompt());
    impl_->running = true;
    impl_->renderer.invalidateAll();
    auto& loop = core::RunLoop::main();
    while (impl_->running) {
        SDL_Event event;
        // The first frame is drawn as soon as the window is open, without waiting for an event.
        const int waitMs = impl_->presentedOnce ? static_cast<int>(frameInterval * 1000) : 0;
        if (waitMs > 0 ? SDL_WaitEventTimeout(&event, waitMs) : SDL_PollEvent(&event)) {
            impl_->handle(event);
            while (impl_->running && SDL_PollEvent(&event)) impl_->handle(event);
        }
        if (!impl_->running) break;
        loop.waitAndRun(0);
        const Clock::time_point drawing = Clock::now();
        const std::vector<Rect> rects = impl_->renderer.renderFrame(*window_);
        if (rects.empty()) continue;
        const Clock::time_point presenting = Clock::now();
        impl_->present(rects);
        if (!impl_->presentedOnce) {
            impl_->presentedOnce = true;
            firstFrame.queue = std::chrono::duration<double, std::milli>(drawing - opened).count();
            firstFrame.draw = std::chrono::duration<double, std::milli>(presenting - drawing).count();
            firstFrame.present = millisecondsSince(presenting);
            if (impl_->firstFrameHandler) impl_->firstFrameHandler(firstFrame);
        }
    }
    center.removeObserver(shown);
    center.removeObserver(hidden);
    media::CaptureDevice::setAccessPrompt(nullptr);
    media::AudioOutput::installDevice(nullptr);
    if (Pasteboard::general().bridge() == &impl_->clipboard) Pasteboard::general().setBridge(nullptr);
    impl_->close();
    return true;
}

void WindowHost::stop() { impl_->running = false; }

} // namespace ui
