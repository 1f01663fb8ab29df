/*
 * Reads and writes a renewal plan as JSON under the same four keys, so a key changed in one
 * function has to change in the other.
 */
#include "Views/Vip/VipPlan.h"

#include <utility>

namespace VipRenew {

Decoded<VipPlan> readVipPlan(JsonObjectReader& r) {
    VipPlan plan;
    r.required("id", plan.id);
    r.required("name", plan.name);
    r.required("duration", plan.duration);
    r.required("price", plan.price);
    return r.finish(std::move(plan));
}

void writeVipPlan(JsonObjectWriter& w, const VipPlan& plan) {
    w.always("id", plan.id);
    w.always("name", plan.name);
    w.always("duration", plan.duration);
    w.always("price", plan.price);
}

} // namespace VipRenew
