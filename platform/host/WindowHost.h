#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/render/WindowRenderer.h"
#include "platform/ui/input/InputSinks.h"
#include "platform/ui/views/Window.h"

namespace ui {

// The program's window on the desktop, on X (Xlib): a phone-sized window (390 × 844 points by
// default, of a fixed size) drawn at `scale` pixels per point, by default the desktop's
// (scaleFor). It pumps the main run loop between X events, hands the mouse on as one finger, the
// wheel as scrolling, keys and input-method text to the text sink, and repaints only what changed
// each frame. While it exists, the main screen has its size and scale. While it runs, the keyboard
// is the desktop's, which takes no room in the window (Keyboard::setShowsOnScreen).
class WindowHost {
public:
    struct Options {
        Size size{390, 844};
        // Pixels per point; 0 takes the desktop's, from the display's DPI.
        double scale = 0;
        // The window's title; empty takes the program's file name.
        std::string title;
    };

    explicit WindowHost(Options options);
    WindowHost() : WindowHost(Options{}) {}
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Whether a display can be opened (a window host can run here); when not, `why` says which
    // and why not. A display found stays connected until the next window host goes, for its
    // window to open on.
    static bool displayAvailable(std::string* why = nullptr);
    // Whole pixels per point for a window of `size` points on a display of `dpi` dots per inch
    // (its Xft.dpi setting, else its size in millimetres) whose usable area is `display` pixels:
    // the DPI over 96, rounded, but no more than lets the window fit; 1 when the DPI is unknown
    // (0) or even 1 does not fit.
    static double scaleFor(double dpi, Size display, Size size);
    // The scale the window is drawn at (the one asked for, else the desktop's).
    double scale() const;

    Window& window() const { return *window_; }
    const std::shared_ptr<Window>& windowPtr() const { return window_; }

    // Sinks are not owned; null restores the do-nothing default.
    void setTouchSink(TouchSink* sink);
    void setScrollSink(ScrollSink* sink);
    void setTextInputSink(TextInputSink* sink);
    // Starts or stops text input (and the input method). While running, the host follows the
    // simulated keyboard: on while it shows, off while it is hidden.
    void setTextInputActive(bool active);
    // The desktop clipboard; while running it backs the general pasteboard's string.
    ClipboardBridge& clipboard();

    // What the steps of run() up to the first frame on the display took, in milliseconds:
    // opening the window (the display's set-up included), what ran between the window opening and
    // the frame being drawn (the host's own set-up and the work waiting on the main queue), drawing
    // the frame into the window's picture and handing it to the display.
    struct FirstFrameTimes {
        double open = 0;
        double queue = 0;
        double draw = 0;
        double present = 0;
    };
    // Called once, on the main thread, as soon as the first frame is on the display.
    void setFirstFrameHandler(std::function<void(const FirstFrameTimes&)> handler);

    // Opens the window and runs until it is closed or stop() is called. False when the window
    // could not be opened (the reason is logged).
    bool run();
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Window> window_;
};

} // namespace ui
