#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {

class ViewController;
enum class StatusBarStyle;

// The device screen: its size in points and how many pixels make a point.
struct Screen {
    Rect bounds{0, 0, 390, 844};
    double scale = 3;
    // The appearance the device is set to; views follow it unless they override it. main() starts
    // with the system appearance (ui::systemAppearance(): dark unless the user or the desktop
    // prefers light).
    UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::Dark;

    static Screen& main();

    // The device pixels a view of `points` covers on this screen: the size to decode a picture at.
    core::Size pixels(core::Size points) const { return {points.width * scale, points.height * scale}; }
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
    // Every window that exists, oldest first.
    static const std::vector<Window*>& allWindows();

    // The controller whose view fills the window. Setting it replaces the old root's view at once
    // and runs the appearance callbacks (old disappears, new appears) while the window shows;
    // what the old root presented is dismissed without animation.
    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // The same swap drawn as a cross-dissolve of `duration` seconds; `completion` runs at its end.
    void transitionToRootViewController(std::shared_ptr<ViewController> controller, double duration,
                                        std::function<void(bool finished)> completion = nullptr);
    // The controller on top of everything: the root's topmost presented controller.
    ViewController* topmostViewController() const;
    // What the status bar should look like: the topmost controller's preference (containers
    // answer for their visible child).
    StatusBarStyle statusBarStyle() const;

    void layoutSubviews() override;

private:
    void showRoot();

    Screen* screen_;
    std::shared_ptr<ViewController> root_;
    EdgeInsets screenSafeAreaInsets_{47, 0, 34, 0};
};

} // namespace ui
