#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "Models/GameModels.h"
#include "platform/core/Date.h"

// Gift packs of redemption codes, and the codes the user has claimed.

// One gift pack. The number of codes travels as "codes_count" and the end of validity as
// "expire_at"; screens show the codes left as `totalCount` less `usedCount`.
struct GiftItem {
    int64_t id = 0;
    std::optional<int64_t> gameId;
    std::optional<std::string> name;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<int64_t> totalCount;
    std::optional<int64_t> usedCount;
    std::optional<core::Date> startTime;
    std::optional<core::Date> expireTime;
    std::optional<core::Date> createdAt;
    std::optional<GameItem> game;
    std::optional<std::string> coverImage;
};

Decoded<GiftItem> readGiftItem(JsonObjectReader& r);
void writeGiftItem(JsonObjectWriter& w, const GiftItem& gift);

// One code the user has claimed. `status`: 0 available, 1 used, 2 expired (other codes kept as
// they come).
struct MyGiftItem {
    int64_t id = 0;
    std::optional<int64_t> giftId;
    std::string giftName;
    std::optional<std::string> giftIcon;
    std::string code;
    std::optional<int64_t> gameId;
    std::optional<std::string> gameName;
    int64_t status = 0;
    core::Date receivedAt;
    std::optional<core::Date> expireAt;
    std::optional<std::string> description;
};

Decoded<MyGiftItem> readMyGiftItem(JsonObjectReader& r);
void writeMyGiftItem(JsonObjectWriter& w, const MyGiftItem& gift);
