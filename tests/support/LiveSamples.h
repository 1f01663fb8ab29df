#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/MockBackend.h"

// Live records as the back end sends them, for view-model and screen tests of live discovery.
namespace testsupport::live {

// Rooms `firstId`, `firstId + 1`, ... titled "直播<id>", hosted by "主播<id>" (user 100 + id),
// on air, with 10 × id viewers.
nlohmann::json rooms(int64_t firstId, int count);
// rooms(...) in the envelope.
MockReply roomsReply(int64_t firstId, int count);
// Categories with these ids, named "分类<id>".
nlohmann::json categories(std::initializer_list<int64_t> ids);
// Replays `firstId`, ... titled "回放<id>".
nlohmann::json replays(int64_t firstId, int count);
// A failure the client reports at once (a 200 envelope with a failure code: nothing is retried).
MockReply failure(const std::string& message = "服务器开小差了");

} // namespace testsupport::live
