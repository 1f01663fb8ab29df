#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LiveWSMessage;

// What a viewer's room tells the others over the room's socket, carried as danmaku contents: a
// follow, an unfollow, a like, or a gift as compact JSON text. Other viewers' rooms send the same
// contents, and the socket hands them back as danmaku; they are notices, not words to fly.
namespace LiveRoomNotices {

inline constexpr std::string_view follow = "__FOLLOW__";
inline constexpr std::string_view unfollow = "__UNFOLLOW__";
inline constexpr std::string_view like = "__LIKE__";

// {"type":"gift","room_id":roomId,"gift_name":giftName,"count":count}; nullopt when the name is
// not text JSON can carry (not UTF-8).
std::optional<std::string> gift(int64_t roomId, const std::string& giftName, int count);

// Exactly one of the three fixed notices, or JSON text of an object whose "type" is "gift".
bool isNotice(std::string_view content);

// The server's answer when it turns down a frame this viewer sent (muted, too long, empty, not
// signed in): a system message with the reason to show under "content" and the refused content
// under "refused".
struct Refusal {
    std::string reason;
    std::string refusedContent;
};
std::optional<Refusal> refusal(const LiveWSMessage& message);

} // namespace LiveRoomNotices
