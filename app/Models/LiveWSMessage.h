#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One message of a live room's socket, as the room screen reads it: a danmaku, a gift, a like, a
// system notice, or something else. Every message keeps the whole object it came from.

struct LiveDanmakuContent {
    std::string username;
    std::string content;

    bool operator==(const LiveDanmakuContent&) const = default;
};

struct LiveGiftContent {
    std::string username;
    std::string giftName;
    int64_t count = 0;

    bool operator==(const LiveGiftContent&) const = default;
};

struct LiveWSMessage {
    enum class Kind { danmaku, gift, like, system, unknown };

    Kind kind = Kind::unknown;
    // Present exactly for a danmaku.
    std::optional<LiveDanmakuContent> danmaku;
    // Present exactly for a gift.
    std::optional<LiveGiftContent> gift;
    // The top-level object as received; never null.
    std::shared_ptr<const nlohmann::json> raw;
};

// Classifies one top-level JSON object (the caller has checked that it is one). The type text is
// "type" when it is a string (even an empty one), else "msg_type" when that is, lower-cased; a
// nested "danmaku" or "gift" object is the only source of that message's fields. Missing or
// mistyped fields take the defaults "匿名", "", "用户", "礼物" and a count of 1.
LiveWSMessage parseLiveWSMessage(const nlohmann::json& object);

// A frame's text as a message: nullopt unless it is JSON with an object at the top level, of no
// more values than any reply may hold (JsonDocument::maxOutsideValues, counted before the tree is
// built).
std::optional<LiveWSMessage> parseLiveWSFrame(const std::string& payload);
