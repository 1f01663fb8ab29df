#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// What happens inside live rooms as the server keeps and lists it: danmaku, the gift catalogue,
// rankings and the gifts sent in a room. Every member without a value that may be none is required.

struct LiveDanmakuItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::string username;
    std::string content;
    std::string type;
    std::optional<std::string> color;
    core::Date createdAt;
};

Decoded<LiveDanmakuItem> readLiveDanmakuItem(JsonObjectReader& r);
void writeLiveDanmakuItem(JsonObjectWriter& w, const LiveDanmakuItem& item);

// A gift of the catalogue: `price` is an amount, `pointsPrice` a whole number.
struct LiveGiftItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> iconUrl;
    double price = 0;
    int64_t pointsPrice = 0;
    std::string effectType;
    std::optional<std::string> animation;
};

Decoded<LiveGiftItem> readLiveGiftItem(JsonObjectReader& r);
void writeLiveGiftItem(JsonObjectWriter& w, const LiveGiftItem& item);

struct LiveRankingItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::string username;
    std::optional<std::string> avatar;
    double score = 0;
    int64_t rank = 0;
    std::string type;
};

Decoded<LiveRankingItem> readLiveRankingItem(JsonObjectReader& r);
void writeLiveRankingItem(JsonObjectWriter& w, const LiveRankingItem& item);

// One gift sent in a room: `count` gifts at once, `totalPrice` their price together.
struct LiveGiftSendItem {
    int64_t id = 0;
    int64_t giftId = 0;
    std::string giftName;
    std::optional<std::string> giftIcon;
    int64_t senderId = 0;
    std::string senderName;
    std::optional<std::string> senderAvatar;
    int64_t count = 0;
    double totalPrice = 0;
    core::Date createdAt;
};

Decoded<LiveGiftSendItem> readLiveGiftSendItem(JsonObjectReader& r);
void writeLiveGiftSendItem(JsonObjectWriter& w, const LiveGiftSendItem& item);

// A danmaku of the enhanced live room's pool. A kind of none stays apart from a kind of 0.
struct DanmakuItem {
    int64_t id = 0;
    std::optional<int64_t> userId;
    std::optional<std::string> nickname;
    std::optional<std::string> avatar;
    std::string content;
    std::optional<int64_t> type;
    std::optional<core::Date> createdAt;
};

Decoded<DanmakuItem> readDanmakuItem(JsonObjectReader& r);
void writeDanmakuItem(JsonObjectWriter& w, const DanmakuItem& item);
