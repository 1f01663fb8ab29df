#include "support/FeedSamples.h"

#include <nlohmann/json.hpp>

namespace testsupport::feed {

using nlohmann::json;

json posts(int64_t firstId, int count)
{
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", "帖子" + std::to_string(id)},
                        {"content", "内容" + std::to_string(id)},
                        {"like_count", id},
                        {"comment_count", 2 * id},
                        {"author_name", "作者" + std::to_string(id)},
                        {"user", {{"id", 500 + id}, {"nickname", "玩家" + std::to_string(id)}}}});
    return list;
}

MockReply postsPage(int64_t firstId, int count)
{
    return MockReply::envelope({{"list", posts(firstId, count)}, {"total", 100}});
}

json banners(int count)
{
    json list = json::array();
    for (int id = 1; id <= count; ++id)
        list.push_back({{"id", id},
                        {"title", "横幅" + std::to_string(id)},
                        {"image_url", "http://127.0.0.1/banner.png"},
                        {"link_url", "https://example.com/" + std::to_string(id)},
                        {"position", "home"},
                        {"sort_order", id}});
    return list;
}

json topics(int64_t firstId, int count)
{
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id}, {"name", "话题" + std::to_string(id)}, {"post_count", 10 * id}});
    return list;
}

MockReply failure(const std::string& message)
{
    return MockReply::envelope(nullptr, 500, message);
}

} // namespace testsupport::feed
