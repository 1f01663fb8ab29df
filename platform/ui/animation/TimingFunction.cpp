#include "platform/ui/animation/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double bezier(double p1, double p2, double t) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double p1, double p2, double t) {
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

// The fraction of the way a spring has come, settled to within 0.1% at time 1 (in units of the
// animation's duration).
double springValue(double zeta, double velocity, double t) {
    // Natural frequency so that the envelope e^(-zeta*omega*t) falls to 1/1000 at t = 1.
    const double omega = std::log(1000.0) / zeta;
    const double v0 = -velocity; // displacement starts at 1 and shrinks
    if (zeta >= 1.0) {
        const double b = v0 + omega;
        return 1 - (1 + b * t) * std::exp(-omega * t);
    }
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    const double b = (zeta * omega + v0) / wd;
    return 1 - std::exp(-zeta * omega * t) * (std::cos(wd * t) + b * std::sin(wd * t));
}

} // namespace

TimingFunction TimingFunction::cubic(double x1, double y1, double x2, double y2) {
    TimingFunction f;
    f.kind_ = Kind::Cubic;
    f.p_[0] = std::clamp(x1, 0.0, 1.0);
    f.p_[1] = y1;
    f.p_[2] = std::clamp(x2, 0.0, 1.0);
    f.p_[3] = y2;
    return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double velocity, double duration) {
    TimingFunction f;
    f.kind_ = Kind::Spring;
    f.p_[0] = std::clamp(dampingRatio, 0.05, 1.0);
    f.p_[1] = velocity * std::max(duration, 0.0);
    return f;
}

double TimingFunction::valueAt(double fraction) const {
    const double x = std::clamp(fraction, 0.0, 1.0);
    switch (kind_) {
    case Kind::Linear:
        return x;
    case Kind::Spring:
        return x >= 1 ? 1.0 : springValue(p_[0], p_[1], x);
    case Kind::Cubic:
        break;
    }
    if (x <= 0 || x >= 1) return x;
    // Solve bezierX(t) = x: Newton's method, then bisection when the slope is too flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(p_[0], p_[2], t) - x;
        if (std::abs(err) < 1e-9) return bezier(p_[1], p_[3], t);
        const double slope = bezierSlope(p_[0], p_[2], t);
        if (std::abs(slope) < 1e-6) break;
        t -= err / slope;
    }
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double v = bezier(p_[0], p_[2], t);
        if (std::abs(v - x) < 1e-9) break;
        if (v < x) lo = t;
        else hi = t;
        t = (lo + hi) / 2;
    }
    return bezier(p_[1], p_[3], t);
}

} // namespace ui
