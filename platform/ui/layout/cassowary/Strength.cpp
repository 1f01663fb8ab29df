#include "platform/ui/layout/cassowary/Strength.h"

#include <algorithm>
#include <cmath>

namespace ui::cassowary {

namespace {

double weightOf(float priority) {
    const double p = std::clamp(static_cast<double>(priority), 0.0, static_cast<double>(Strength::requiredPriority));
    if (p <= 999) return std::pow(10.0, 9.0 * p / Strength::requiredPriority);
    // Between the top view priority and required sit the solver's own near-required wishes
    // (an intrinsic size's edit variable); they get a band of their own, far above 999.
    return std::pow(10.0, 9.0 + 3.0 * (p - 999));
}

} // namespace

double Strength::weight() const {
    // A screen uses a handful of priorities over and over; each thread keeps the last few.
    struct Known {
        float priority = -1;
        double weight = 0;
    };
    thread_local Known known[4];
    thread_local unsigned next = 0;
    for (const Known& k : known)
        if (k.priority == priority_) return k.weight;
    Known& slot = known[next++ % 4];
    slot = {priority_, weightOf(priority_)};
    return slot.weight;
}

} // namespace ui::cassowary
