/*
 * Times a touch with a one-shot timer that moves the recognizer from Possible to Began. Straying
 * or lifting before it fires fails the gesture; after that, moves report Changed and the lift
 * reports Ended. The timer is stopped on the lift, on straying, on reset and on destruction.
 */
#include "platform/ui/input/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/core/Timer.h"

namespace ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    start_ = lastWindowLocation();
    // Another touch arriving while still Possible starts the wait over from its own location.
    stopTimer();
    // The timer holds only a weak reference, so a pending press does not keep the recognizer
    // alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = core::Timer::scheduledTimer(minimumPressDuration_, false, [weak](core::Timer&) {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (self && self->state() == State::Possible && self->numberOfTouches() > 0) self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    const Point p = lastWindowLocation();
    if (state() == State::Possible) {
        // Measures the straight distance from the start, not the path travelled: with the default
        // of 10, an offset of (6, 8) is exactly 10 and still allowed, while (8, 8) is about 11.3
        // and fails.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
            stopTimer();
            fail();
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    stopTimer();
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) fail();
}

void LongPressGestureRecognizer::reset() {
    stopTimer();
    GestureRecognizer::reset();
}

} // namespace ui
