/*
 * Turns the text of a socket frame into one classified message. A frame is parsed and admitted
 * only with an object at the top; the classifier then tests for danmaku, gift, like and system in
 * that order, and the first match decides. The small helpers look a value up under several key
 * spellings, and the fallback texts are filled in where a message is built.
 */
#include "Models/LiveWSMessage.h"

#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Models/Coding/JsonDocument.h"
#include "platform/core/JsonValue.h"
#include "platform/core/Text.h"

namespace {

// The order of the keys is their priority. An empty string counts as found: {"username": "",
// "nickname": "A"} gives "", so the caller's fallback is not used.
std::optional<std::string> firstString(const core::JsonValue& source, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        if (std::optional<std::string> text = source[key].string()) return text;
    }
    return std::nullopt;
}

// Works like firstString: a key that is missing or holds no whole number is passed over for the
// next one.
std::optional<int64_t> firstWholeNumber(const core::JsonValue& source, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        if (std::optional<int64_t> number = source[key].wholeNumber()) return number;
    }
    return std::nullopt;
}

// Lower-casing lets "Danmaku" match the lower-case words tested below; with neither key a string,
// the empty result matches none of them.
std::string typeText(const core::JsonValue& object) {
    std::optional<std::string> type = object["type"].string();
    if (!type) type = object["msg_type"].string();
    return type ? core::Text::lowercased(*type) : std::string();
}

} // namespace

LiveWSMessage parseLiveWSMessage(const nlohmann::json& object) {
    const core::JsonValue top(object);
    const std::string type = typeText(top);
    // Matches anywhere in the type, so "send_gift" counts as a gift.
    auto has = [&](std::string_view part) { return type.find(part) != std::string::npos; };

    LiveWSMessage message;
    // A copy of the object, so the message stays usable after the caller's parsed document is
    // gone.
    message.raw = std::make_shared<const nlohmann::json>(object);

    const core::JsonValue nestedDanmaku = top["danmaku"];
    // "chat" has to be the whole type, while "danmaku" may be a part of it. A nested danmaku
    // object decides even against the type: {"type": "gift", "danmaku": {}} is a danmaku.
    if (has("danmaku") || type == "chat" || nestedDanmaku.isObject()) {
        const core::JsonValue source = nestedDanmaku.isObject() ? nestedDanmaku : top;
        message.kind = LiveWSMessage::Kind::danmaku;
        message.danmaku = LiveDanmakuContent{
            firstString(source, {"username", "user_name", "nickname"}).value_or("匿名"),
            firstString(source, {"content", "text", "message"}).value_or(""),
        };
        return message;
    }
    const core::JsonValue nestedGift = top["gift"];
    if (has("gift") || nestedGift.isObject()) {
        const core::JsonValue source = nestedGift.isObject() ? nestedGift : top;
        message.kind = LiveWSMessage::Kind::gift;
        message.gift = LiveGiftContent{
            firstString(source, {"username"}).value_or("用户"),
            firstString(source, {"gift_name", "giftName"}).value_or("礼物"),
            firstWholeNumber(source, {"count", "num"}).value_or(1),
        };
        return message;
    }
    // "like" is tested first, so a type holding both "like" and "system" is a like. With no match
    // the kind stays unknown, and raw is still set.
    if (has("like")) message.kind = LiveWSMessage::Kind::like;
    else if (has("system") || has("notice")) message.kind = LiveWSMessage::Kind::system;
    return message;
}

std::optional<LiveWSMessage> parseLiveWSFrame(const std::string& payload) {
    Decoded<JsonDocument> document = JsonDocument::parse(payload, JsonDocument::maxOutsideValues);
    // The parse result has to be tested before root() is reached through it.
    if (!document || !document->root().is_object()) return std::nullopt;
    return parseLiveWSMessage(document->root());
}
