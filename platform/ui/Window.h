#pragma once

#include "platform/ui/View.h"

namespace ui {

// The device screen: its size in points and how many pixels make a point.
struct Screen {
    Rect bounds{0, 0, 390, 844};
    double scale = 3;
    // The appearance the device is set to; views follow it unless they override it.
    UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::Light;

    static Screen& main();
};

// The root of a view tree shown on the screen. It fills the screen and knows the insets of the
// screen's unsafe edges (status bar, home indicator).
class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    Screen& screen() const { return *screen_; }
    void setScreen(Screen& screen) { screen_ = &screen; }

    // The insets of the screen edges the window lies under; default top 47, bottom 34.
    EdgeInsets screenSafeAreaInsets() const { return screenSafeAreaInsets_; }
    void setScreenSafeAreaInsets(EdgeInsets insets);

    bool isKeyWindow() const { return keyWindow() == this; }
    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isVisible() const { return !isHidden(); }
    // The window that receives keyboard and other non-touch events, if any.
    static Window* keyWindow();

private:
    Screen* screen_;
    EdgeInsets screenSafeAreaInsets_{47, 0, 34, 0};
};

} // namespace ui
