/*
 * Builds predictable live-record JSON for tests, deriving ids, names and most counts from the
 * record's id. The list builders return bare arrays, while the reply builders wrap their data in
 * an envelope.
 */
#include "support/LiveSamples.h"

#include <nlohmann/json.hpp>

namespace testsupport::live {

using nlohmann::json;

json rooms(int64_t firstId, int count) {
    // Starting from an array keeps the result `[]`, not null, when count is zero or negative.
    // rooms(5, 2) gives ids 5 and 6 with 50 and 60 viewers.
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", "直播" + std::to_string(id)},
                        {"user_id", 100 + id},
                        {"username", "主播" + std::to_string(id)},
                        {"status", 1},
                        {"viewer_count", 10 * id},
                        {"like_count", id}});
    return list;
}

MockReply roomsReply(int64_t firstId, int count) { return MockReply::envelope(rooms(firstId, count)); }

// Keeps the caller's order and duplicates; {3, 1} stays in that order, though its sort_order
// values descend.
json categories(std::initializer_list<int64_t> ids) {
    json list = json::array();
    for (int64_t id : ids)
        list.push_back({{"id", id}, {"name", "分类" + std::to_string(id)}, {"sort_order", id}, {"live_count", 3}});
    return list;
}

// Hosts match rooms() for equal ids: 7 gives user 107 in both.
json replays(int64_t firstId, int count) {
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", "回放" + std::to_string(id)},
                        {"user_id", 100 + id},
                        {"username", "主播" + std::to_string(id)},
                        {"duration", 3600},
                        {"viewer_count", id},
                        {"like_count", 0},
                        {"created_at", "2026-12-01 20:00:00"}});
    return list;
}

MockReply failure(const std::string& message) { return MockReply::envelope(nullptr, 500, message); }

} // namespace testsupport::live
