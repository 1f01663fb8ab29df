/*
 * Turns a clock time into the eased fraction an animation shows, folding repeats and reverses into
 * one pass and using the fill mode outside the active time.
 */
#include "platform/ui/animation/Animation.h"

#include <cmath>

namespace ui {

// With duration 0.25, autoreverses and repeatCount 3, the cycle is 0.5 and the result 1.5.
double Animation::activeDuration() const {
    const double cycle = duration * (autoreverses ? 2 : 1);
    if (std::isinf(repeatCount)) return repeatCount;
    return cycle * (repeatCount > 0 ? repeatCount : 1);
}

std::optional<double> Animation::progressAt(double now) const {
    const double local = now - beginTime;
    const bool fillsBackwards = fillMode == FillMode::Backwards || fillMode == FillMode::Both;
    const bool fillsForwards = fillMode == FillMode::Forwards || fillMode == FillMode::Both;
    if (local < 0) {
        if (!fillsBackwards) return std::nullopt;
        return timingFunction.valueAt(0);
    }
    const double active = activeDuration();
    // Handled before the cycle arithmetic, where a zero duration would make fmod return NaN.
    if (duration <= 0) {
        if (!fillsForwards) return std::nullopt;
        return timingFunction.valueAt(autoreverses ? 0 : 1);
    }
    double t = local;
    if (local >= active) {
        if (!fillsForwards) return std::nullopt;
        t = active;
    }
    const double cycle = duration * (autoreverses ? 2 : 1);
    double inCycle = std::fmod(t, cycle);
    // The very end of a cycle belongs to that cycle, not to the start of the next.
    if (inCycle == 0 && t > 0) inCycle = cycle;
    double fraction = inCycle / duration;
    // The second half of a reversing cycle runs back: with duration 1, 1.5 seconds in gives 1.5,
    // folded to 0.5.
    if (autoreverses && fraction > 1) fraction = 2 - fraction;
    return timingFunction.valueAt(fraction);
}

} // namespace ui
