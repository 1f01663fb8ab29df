#include "platform/ui/layout/cassowary/Strength.h"

#include <algorithm>
#include <cmath>

namespace ui::cassowary {

double Strength::weight() const {
    const double priority = std::clamp(static_cast<double>(priority_), 0.0, static_cast<double>(requiredPriority));
    if (priority <= 999) return std::pow(10.0, 9.0 * priority / requiredPriority);
    // Between the top view priority and required sit the solver's own near-required wishes
    // (an intrinsic size's edit variable); they get a band of their own, far above 999.
    return std::pow(10.0, 9.0 + 3.0 * (priority - 999));
}

} // namespace ui::cassowary
