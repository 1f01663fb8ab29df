/*
 * Builds and recognises the notices a room sends as danmaku text and reads the server's refusals;
 * the functions share no state and answer malformed text with nullopt or false.
 */
#include "Views/Live/LiveRoomNotices.h"

#include <nlohmann/json.hpp>

#include "Models/LiveWSMessage.h"

namespace LiveRoomNotices {

std::optional<std::string> gift(int64_t roomId, const std::string& giftName, int count) {
    try {
        return nlohmann::json{{"type", "gift"}, {"room_id", roomId}, {"gift_name", giftName}, {"count", count}}.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

bool isNotice(std::string_view content) {
    if (content == follow || content == unfollow || content == like) return true;
    // Ordinary words stop here without reaching the parser. JSON with a space before its brace is
    // therefore no notice.
    if (!content.starts_with('{')) return false;
    // With exceptions turned off, broken JSON comes back as a discarded value, which fails the
    // is_object test below.
    nlohmann::json object = nlohmann::json::parse(content, nullptr, false);
    if (!object.is_object()) return false;
    auto type = object.find("type");
    return type != object.end() && type->is_string() && type->get<std::string>() == "gift";
}

std::optional<Refusal> refusal(const LiveWSMessage& message) {
    if (message.kind != LiveWSMessage::Kind::system || !message.raw) return std::nullopt;
    auto refused = message.raw->find("refused");
    if (refused == message.raw->end() || !refused->is_string()) return std::nullopt;
    auto reason = message.raw->find("content");
    // A reason that is missing, not text or empty gives way to a fixed wording.
    return Refusal{reason != message.raw->end() && reason->is_string() && !reason->get<std::string>().empty()
                       ? reason->get<std::string>()
                       : std::string("发送失败"),
                   refused->get<std::string>()};
}

} // namespace LiveRoomNotices
