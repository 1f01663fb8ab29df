/*
 * Keeps whether the keyboard is up and announces each move through the default notification
 * center. show() fixes the window bounds and the on-screen setting, and both the shown and the
 * hidden frame are computed from these until the next show. post() sends the change-frame and
 * will- notifications at once and leaves the did- one to a timer.
 */
#include "platform/ui/input/Keyboard.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/ui/views/Window.h"

namespace ui {

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

double Keyboard::coveredHeight() const { return shownOnScreen_ ? height : 0; }

Rect Keyboard::shownFrame() const {
    // In a 390 by 844 window the shown frame is {0, 508, 390, 336} and the hidden one {0, 844,
    // 390, 336}; off the screen both are {0, 844, 390, 0}.
    return {0, windowBounds_.size.height - coveredHeight(), windowBounds_.size.width, coveredHeight()};
}

Rect Keyboard::hiddenFrame() const { return {0, windowBounds_.size.height, windowBounds_.size.width, coveredHeight()}; }

Rect Keyboard::frame() const { return visible_ ? shownFrame() : Rect{}; }

void Keyboard::show(const Window* window) {
    if (visible_) return;
    windowBounds_ = window ? window->bounds() : Screen::main().bounds;
    // Copied here so that a setting changed while the keyboard is up cannot give hide() frames
    // that disagree with those of the show.
    shownOnScreen_ = onScreen_;
    visible_ = true;
    post(true);
}

void Keyboard::hide() {
    if (!visible_) return;
    // Cleared before posting, so an observer that calls hide() again returns early instead of
    // recursing.
    visible_ = false;
    post(false);
}

void Keyboard::post(bool show) {
    core::NotificationUserInfo info;
    info[std::string(core::keyboardFrameBeginUserInfoKey)] = show ? hiddenFrame() : shownFrame();
    info[std::string(core::keyboardFrameEndUserInfoKey)] = show ? shownFrame() : hiddenFrame();
    info[std::string(core::keyboardAnimationDurationUserInfoKey)] = animationDuration;
    info[std::string(core::keyboardAnimationCurveUserInfoKey)] = animationCurve;
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(core::keyboardWillChangeFrameNotification, nullptr, info);
    center.post(show ? core::keyboardWillShowNotification : core::keyboardWillHideNotification, nullptr, info);
    // A slide cut short by the opposite one never reports that it ended.
    if (pending_) pending_->invalidate();
    pending_ = core::Timer::scheduledTimer(animationDuration, false, [show, info](core::Timer&) {
        core::NotificationCenter::defaultCenter().post(
            show ? core::keyboardDidShowNotification : core::keyboardDidHideNotification, nullptr, info);
    });
}

} // namespace ui
