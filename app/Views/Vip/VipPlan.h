#pragma once

#include <cstdint>
#include <string>

#include "Models/Coding/Coding.h"

namespace VipRenew {

// A renewal plan of "/vip/plans": its id (sent back to buy it), its name, how long it lasts in
// the back end's own words, and its price in yuan. Every member is required: a list in which one
// plan lacks one does not read at all.
struct VipPlan {
    int64_t id = 0;
    std::string name;
    std::string duration;
    double price = 0;
};

Decoded<VipPlan> readVipPlan(JsonObjectReader& r);
void writeVipPlan(JsonObjectWriter& w, const VipPlan& plan);

} // namespace VipRenew
