#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

#include "support/MockBackend.h"

// Replies of the team-up hall as the back end sends them, for view-model and screen tests.
namespace testsupport::team {

// Call `id` for team mates, titled "组队<id>", by "玩家<id>" for "王者荣耀", recruiting, 2 of 5,
// `id` likes, published 2024-03-05 18:30 local time.
nlohmann::json post(int64_t id);
// Calls `firstId`, `firstId + 1`, ... as a bare list (what "/team/list" sends).
nlohmann::json posts(int64_t firstId, int count);
MockReply postsReply(int64_t firstId, int count);

} // namespace testsupport::team
