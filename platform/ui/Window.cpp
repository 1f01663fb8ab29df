/*
 * Sets up the root view of a tree, tied to the main screen at first and with window_ pointing at
 * itself, and records which window is key.
 */
#include "platform/ui/Window.h"

namespace ui {

namespace {

Window* currentKeyWindow = nullptr;

} // namespace

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Window::Window() : Window(Screen::main().bounds) {}

Window::Window(const Rect& frame) : View(frame), screen_(&Screen::main()) {
    window_ = this;
}

Window::~Window() {
    // currentKeyWindow does not own its window, so without this keyWindow() would go on returning
    // a destroyed one.
    if (currentKeyWindow == this) currentKeyWindow = nullptr;
    // Subviews outlive nothing of this window: they must not keep pointing at it.
    window_ = nullptr;
}

void Window::setScreenSafeAreaInsets(EdgeInsets insets) {
    if (screenSafeAreaInsets_ == insets) return;
    screenSafeAreaInsets_ = insets;
    setNeedsLayout();
}

void Window::makeKeyWindow() { currentKeyWindow = this; }

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}

Window* Window::keyWindow() { return currentKeyWindow; }

} // namespace ui
