#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

#include "support/MockBackend.h"

// Replies of the community feeds as the back end sends them, for view-model and screen tests.
namespace testsupport::feed {

// Plausible texts a user would see, a different one for each id: a post's title and text, a
// player's name, a topic's name.
std::string postTitle(int64_t id);
std::string postContent(int64_t id);
std::string playerName(int64_t id);
std::string topicName(int64_t id);
std::string bannerTitle(int64_t id);

// Posts `firstId`, `firstId + 1`, ... titled postTitle(id), by playerName(id) (who writes as
// playerName(id + 6)).
nlohmann::json posts(int64_t firstId, int count);
// {"list": posts(firstId, count), "total": 100} in the envelope.
MockReply postsPage(int64_t firstId, int count);
// Banners 1..count of the "home" position titled bannerTitle(id), linking to https://example.com/<id>.
nlohmann::json banners(int count);
// Topics `firstId`, ... named topicName(id) with 10 × id posts.
nlohmann::json topics(int64_t firstId, int count);
// A failure the client reports with the back end's message at once (a 200 envelope with a
// failure code: nothing is retried).
MockReply failure(const std::string& message = "服务器开小差了");

} // namespace testsupport::feed
