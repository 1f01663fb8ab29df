/*
 * Makes feed data from ids alone, so a test can work out the text it should find by calling the
 * same text function again. The text functions take entries from fixed tables through one shared
 * picker; the list builders call them for a run of ids, and the reply builders wrap data in an
 * envelope. Nothing is stored or random, so the order of calls does not matter.
 */
#include "support/FeedSamples.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace testsupport::feed {

using nlohmann::json;

namespace {

// Picks entry `id` of `table` (cycling), with the round it is in after it once the table is used
// up, so that every id reads differently.
template <std::size_t N>
std::string pick(const char* const (&table)[N], int64_t id, const std::string& round) {
    // % keeps the sign of a negative id, hence the shift and second remainder: with 12 entries, -1
    // gives -1, then 11, a valid index.
    const auto index =
        static_cast<std::size_t>(((id % static_cast<int64_t>(N)) + static_cast<int64_t>(N)) % static_cast<int64_t>(N));
    // The first lap has no suffix and the next is numbered 2: with 12 entries, id 13 is entry 1
    // followed by `round` and 2.
    const int64_t lap = id / static_cast<int64_t>(N);
    return std::string(table[index]) + (lap > 0 ? round + std::to_string(lap + 1) : "");
}

} // namespace

std::string postTitle(int64_t id) {
    static const char* const titles[] = {"周末开黑缺一个辅助",     "S35赛季打野上分思路总结", "新版本英雄强度分析",
                                         "原神深渊满星阵容分享",   "和平精英海岛跳点推荐",    "英雄联盟总决赛观赛感想",
                                         "萌新求带，有没有一起的", "今天终于上王者了",        "分享几张游戏截图壁纸",
                                         "排位连跪怎么调整心态",   "这把翻盘太刺激了",        "推荐几款好玩的单机游戏"};
    // This closes the lap suffix, so 12 must match the number of titles: id 11 gets neither part,
    // id 12 ends in 第2期.
    return pick(titles, id, " · 第") + (id >= 12 ? "期" : "");
}

std::string postContent(int64_t id) {
    static const char* const contents[] = {"晚上八点上线，语音沟通，欢迎私信。",
                                           "打野节奏最重要，前期多看小地图。",
                                           "这个版本射手回暖了，可以多练练。",
                                           "配队思路和圣遗物都写在下面了。",
                                           "新手建议先跳人少的地方发育。",
                                           "决赛那波团战太精彩了。",
                                           "刚入坑，求大佬带带。",
                                           "感谢一路带我的队友们！"};
    return pick(contents, id, " 补充");
}

std::string playerName(int64_t id) {
    static const char* const names[] = {"星辰大海", "夜行者",   "枪神小白", "喵喵拳",   "风之旅人", "雷霆战神",
                                        "孤城听雨", "白衣卿相", "逆风翻盘", "月下独酌", "小鹿乱撞", "北境之王"};
    return pick(names, id, "");
}

std::string bannerTitle(int64_t id) {
    static const char* const titles[] = {"周年庆典开启", "S35新赛季上线", "电竞联赛报名中", "新人礼包限时领"};
    return pick(titles, id, " · ");
}

std::string topicName(int64_t id) {
    static const char* const names[] = {"王者荣耀", "原神",     "和平精英", "英雄联盟",
                                        "峡谷上分", "开黑组队", "赛事讨论", "游戏壁纸"};
    return pick(names, id, " ");
}

json posts(int64_t firstId, int count) {
    // Starting from an array keeps a count of zero an empty list rather than null. Post 3 gets 3
    // likes, 6 comments and user id 503, so swapped fields show.
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id},
                        {"title", postTitle(id)},
                        {"content", postContent(id)},
                        {"like_count", id},
                        {"comment_count", 2 * id},
                        {"author_name", playerName(id + 6)},
                        {"user", {{"id", 500 + id}, {"nickname", playerName(id)}}}});
    return list;
}

MockReply postsPage(int64_t firstId, int count) {
    // The total stays 100 whatever `count` is.
    return MockReply::envelope({{"list", posts(firstId, count)}, {"total", 100}});
}

json banners(int count) {
    json list = json::array();
    for (int id = 1; id <= count; ++id)
        list.push_back({{"id", id},
                        {"title", bannerTitle(id)},
                        {"image_url", "http://127.0.0.1/banner.png"},
                        {"link_url", "https://example.com/" + std::to_string(id)},
                        {"position", "home"},
                        {"sort_order", id}});
    return list;
}

json topics(int64_t firstId, int count) {
    json list = json::array();
    for (int64_t id = firstId; id < firstId + count; ++id)
        list.push_back({{"id", id}, {"name", topicName(id)}, {"post_count", 10 * id}});
    return list;
}

MockReply failure(const std::string& message) { return MockReply::envelope(nullptr, 500, message); }

} // namespace testsupport::feed
