/*
 * Declares a one-shot recognizer whose allowed directions form a bit mask and whose limits are
 * fixed for all instances.
 */
#pragma once

#include "platform/ui/input/GestureRecognizer.h"

namespace ui {

// Recognized when the finger travels far enough, quickly enough, mostly along one of the allowed
// directions.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    // One bit each, so directions combine: Right | Left is 3 and accepts a swipe either way along
    // the horizontal axis.
    enum Direction : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };
    static constexpr double minimumDistance = 50;
    static constexpr double maximumDuration = 0.5;

    using GestureRecognizer::GestureRecognizer;

    unsigned direction() const { return direction_; }
    // Replaces the whole mask; with 0 no direction matches and every swipe fails.
    void setDirection(unsigned direction) { direction_ = direction; }

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;

private:
    // `final` is true on the lift, when a swipe still undecided has to fail.
    void evaluate(bool final);

    unsigned direction_ = Right;
    Point start_;
    double startTime_ = 0;
};

} // namespace ui
