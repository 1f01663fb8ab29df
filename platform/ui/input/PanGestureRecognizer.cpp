/*
 * Follows a touch in window coordinates and converts to a view's coordinates only when asked. Each
 * move updates the velocity before the state changes, so actions run by setState() read current
 * values. The translation is not stored: it is the last location minus start_, which
 * setTranslation() shifts.
 */
#include "platform/ui/input/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/views/View.h"

namespace ui {

namespace {
// A vector in window coordinates seen in `view`'s: the difference of two converted points.
Point vectorIn(const View* view, Point v) {
    // Subtracting the converted origin cancels the view's offset but keeps its scale and rotation.
    // For an unscaled view at (100, 50), the vector (30, 0) gives a = (-100, -50) and b = (-70,
    // -50), hence (30, 0) again.
    if (!view) return v;
    const Point a = view->convertPointFrom({0, 0}, nullptr);
    const Point b = view->convertPointFrom(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}
} // namespace

Point PanGestureRecognizer::translationIn(const View* view) const {
    const Point p = lastWindowLocation();
    return vectorIn(view, {p.x - start_.x, p.y - start_.y});
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    const Point a = view ? view->convertPointTo({0, 0}, nullptr) : Point{};
    const Point b = view ? view->convertPointTo(translation, nullptr) : translation;
    const Point p = lastWindowLocation();
    // Moves the start so that translationIn() returns the given value from here on. Resetting to
    // zero at x = 140 puts the start at 140, and a later move to 155 reads as 15.
    start_ = {p.x - (b.x - a.x), p.y - (b.y - a.y)};
}

Point PanGestureRecognizer::velocityIn(const View* view) const { return vectorIn(view, velocity_); }

void PanGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    start_ = lastMove_ = lastWindowLocation();
    lastTime_ = now();
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    const Point p = lastWindowLocation();
    const double t = now();
    // Two moves at the same clock time would divide by zero, so the earlier velocity stands. A
    // move of 5 points in 0.01 seconds gives 500 points per second.
    if (t > lastTime_) velocity_ = {(p.x - lastMove_.x) / (t - lastTime_), (p.y - lastMove_.y) / (t - lastTime_)};
    lastMove_ = p;
    lastTime_ = t;
    if (state() == State::Possible) {
        // The start stays where the finger came down, so the first translation reported already
        // includes the distance needed to begin.
        if (std::hypot(p.x - start_.x, p.y - start_.y) >= minimumDistance) setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    // The velocity is left as the last move set it, so an action handling Ended can still read how
    // fast the finger was going.
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) fail();
}

void PanGestureRecognizer::reset() {
    velocity_ = {};
    GestureRecognizer::reset();
}

} // namespace ui
