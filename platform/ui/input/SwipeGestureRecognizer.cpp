/*
 * Compares the touch's current place and time with those of its start, on every move and once more
 * on the lift. evaluate() settles the gesture as soon as the distance is reached, so a swipe is
 * recognized while the finger is still down.
 */
#include "platform/ui/input/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    start_ = lastWindowLocation();
    startTime_ = now();
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    evaluate(false);
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    evaluate(true);
}

void SwipeGestureRecognizer::evaluate(bool final) {
    if (state() != State::Possible) return;
    if (now() - startTime_ > maximumDuration) {
        fail();
        return;
    }
    const Point p = lastWindowLocation();
    const double dx = p.x - start_.x, dy = p.y - start_.y;
    // An exact diagonal counts as horizontal here, though the check on the other axis then rejects
    // it.
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    const double distance = horizontal ? std::abs(dx) : std::abs(dy);
    const unsigned dir = horizontal ? (dx > 0 ? Right : Left) : (dy > 0 ? Down : Up);
    if (distance >= minimumDistance) {
        // Mostly along one axis: the other axis moved at most half as far.
        const double across = horizontal ? std::abs(dy) : std::abs(dx);
        // With dx = 60 and dy = 20 the other axis is within 30 and a Right swipe ends; with dy =
        // 40 it fails.
        if ((direction_ & dir) && across <= distance / 2) setState(State::Ended);
        else fail();
        return;
    }
    // Too short a distance is no verdict while the finger is down, but the lift leaves no more
    // chances.
    if (final) fail();
}

} // namespace ui
