/*
 * Builds team-up posts as JSON whose varying fields follow from the id, so a test can predict
 * them: id 7 has user_id 507 and 7 likes.
 */
#include "support/TeamSamples.h"

#include <nlohmann/json.hpp>

#include <string>

namespace testsupport::team {

using nlohmann::json;

json post(int64_t id) {
    return {{"id", id},
            {"user_id", 500 + id},
            {"user_name", "玩家" + std::to_string(id)},
            {"game_id", 1},
            {"game_name", "王者荣耀"},
            {"title", "组队" + std::to_string(id)},
            {"content", "缺一个辅助，晚上八点开黑"},
            {"team_type", "排位"},
            {"max_members", 5},
            {"current_members", 2},
            {"status", 0},
            {"like_count", id},
            {"created_at", "2024-03-05 18:30:00"}};
}

json posts(int64_t firstId, int count) {
    json list = json::array();
    // The end is exclusive: firstId 3 and count 2 give ids 3 and 4. A count of 0 leaves an empty
    // array, not null.
    for (int64_t id = firstId; id < firstId + count; ++id) list.push_back(post(id));
    return list;
}

MockReply postsReply(int64_t firstId, int count) { return MockReply::json(posts(firstId, count)); }

} // namespace testsupport::team
