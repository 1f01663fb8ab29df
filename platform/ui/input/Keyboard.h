#pragma once

#include <memory>

#include "platform/ui/drawing/AffineTransform.h"

namespace core {
class Timer;
}

namespace ui {

class Window;

// The on-screen keyboard, simulated: a panel of fixed height that slides up from the bottom of
// the window when a text input becomes first responder and down when it resigns. Each move posts
// the will-show/will-hide notification at once and the did- one when the slide ends on the clock,
// with the keyboard's begin and end frames in window coordinates, the duration and the curve.
//
// A desktop's keyboard is the machine's own and takes no room in the window: its host says so
// (setShowsOnScreen(false)). A text input still posts the same notifications (the host's input
// method follows them), but their frames lie on the window's bottom edge with no height, so that
// whatever keeps clear of the keyboard stays where it is.
class Keyboard {
public:
    static constexpr double height = 336;
    static constexpr double animationDuration = 0.25;
    // The curve the phone's keyboard slides with.
    static constexpr int animationCurve = 7;

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // Whether it takes room on the screen (a phone's, the default); a change holds from the next
    // time it shows.
    bool showsOnScreen() const { return onScreen_; }
    void setShowsOnScreen(bool onScreen) { onScreen_ = onScreen; }
    // Where the keyboard is (or goes) in window coordinates; empty while hidden.
    Rect frame() const;

    // No notifications when already in that state.
    void show(const Window* window);
    void hide();

private:
    Rect shownFrame() const;
    Rect hiddenFrame() const;
    void post(bool show);

    // The height it covers: `height` on the screen, none off it.
    double coveredHeight() const;

    bool visible_ = false;
    bool onScreen_ = true;
    // Whether the frames of the show being posted lie on the screen (kept until it hides).
    bool shownOnScreen_ = true;
    Rect windowBounds_{0, 0, 390, 844};
    std::shared_ptr<core::Timer> pending_;
};

} // namespace ui
