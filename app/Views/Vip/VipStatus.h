#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace MyVipStatus {

// The member's status as the status page reads "/vip/status": the level's name, the end of the
// membership as the back end writes it (none: a permanent one) and the benefit lines. A reply
// without the level, its name or the benefits does not read.
struct VipStatus {
    int64_t level = 0;
    std::string levelName;
    std::optional<std::string> expireAt;
    std::vector<std::string> benefits;
};

Decoded<VipStatus> readVipStatus(JsonObjectReader& r);
void writeVipStatus(JsonObjectWriter& w, const VipStatus& status);

} // namespace MyVipStatus
