/*
 * Counts lifts until the required number is reached, staying in Possible between taps. While it
 * waits for the next tap a timer runs, which the next touch stops. Since reset() clears the count,
 * a sequence of several taps completes only if nothing resets the recognizer between them.
 */
#include "platform/ui/input/TapGestureRecognizer.h"

#include <cmath>

#include "platform/core/Timer.h"
#include "platform/ui/input/Event.h"

namespace ui {

TapGestureRecognizer::~TapGestureRecognizer() { stopTimer(); }

void TapGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    // The pause is over once the finger is down; left running, the timer could fail the gesture in
    // the middle of this tap.
    stopTimer();
    const Point p = lastWindowLocation();
    // Only the first tap sets the start, so later ones are measured from it and cannot drift away
    // step by step.
    if (taps_ == 0) start_ = p;
    else if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) fail();
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (state() != State::Possible) return;
    const Point p = lastWindowLocation();
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) fail();
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (state() != State::Possible) return;
    // For a double tap the first lift makes 1 and waits; the second makes 2 and ends the gesture.
    if (++taps_ >= tapsRequired_) {
        setState(State::Ended);
        return;
    }
    // Waits for the next tap; none in time fails the gesture.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = core::Timer::scheduledTimer(maximumTapInterval, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) {
            // Failing first lets the observer hear of it; the reset then clears the count so that
            // the next touch is a first tap.
            self->fail();
            self->reset();
        }
    });
}

void TapGestureRecognizer::reset() {
    stopTimer();
    taps_ = 0;
    GestureRecognizer::reset();
}

} // namespace ui
