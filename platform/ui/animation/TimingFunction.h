#pragma once

namespace ui {

// Maps the fraction of an animation's time that has passed to the fraction of the way it has come.
// Either a cubic Bézier from (0,0) to (1,1) or a damped spring (which may overshoot 1).
class TimingFunction {
public:
    TimingFunction() = default; // linear
    static TimingFunction linear() { return {}; }
    static TimingFunction easeIn() { return cubic(0.42, 0, 1, 1); }
    static TimingFunction easeOut() { return cubic(0, 0, 0.58, 1); }
    static TimingFunction easeInEaseOut() { return cubic(0.42, 0, 0.58, 1); }
    // The system's default curve for layer animations that ask for "default".
    static TimingFunction systemDefault() { return cubic(0.25, 0.1, 0.25, 1); }
    static TimingFunction cubic(double x1, double y1, double x2, double y2);
    // A spring that settles at 1 when the time fraction reaches 1. dampingRatio is clamped to
    // 0.05...1 (1 is critical damping); velocity is the starting speed in whole distances per
    // unit of time fraction times `duration` seconds.
    static TimingFunction spring(double dampingRatio, double velocity, double duration);

    double valueAt(double fraction) const;
    bool isSpring() const { return kind_ == Kind::Spring; }

private:
    enum class Kind { Linear, Cubic, Spring };
    Kind kind_ = Kind::Linear;
    double p_[4] = {0, 0, 1, 1};
};

} // namespace ui
