/*
 * Gives a server's status code two forms, which RTMPStream hands to StreamingError::withStatus
 * when a publish is refused: the code itself once filtered, as the detail, and a reason in the
 * user's words.
 */
#include "platform/media/streaming/RTMPStatus.h"

#include <algorithm>

#include "platform/ui/system/SystemText.h"

namespace media::rtmp {

namespace {

constexpr std::string_view unexpectedStatus = "unexpected status";

} // namespace

std::string shownStatusCode(std::string_view code, std::string_view secret) {
    const bool shaped = !code.empty() && code.size() <= 64 && std::ranges::all_of(code, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
    });
    // An empty secret is skipped because find() matches an empty string at position 0, which would
    // reject every code.
    if (!shaped || (!secret.empty() && code.find(secret) != std::string_view::npos))
        return std::string(unexpectedStatus);
    return std::string(code);
}

std::string statusReasonForUser(std::string_view code) {
    using ui::systemText;
    if (code == "NetConnection.Connect.InvalidApp")
        return systemText("推流应用不存在", "the application does not exist");
    if (code == "NetConnection.Connect.AppShutdown")
        return systemText("推流应用已关闭", "the application has shut down");
    if (code == "NetStream.Publish.BadName")
        return systemText("直播流名称无效或已被占用", "the stream's name is not valid or already taken");
    if (code == "NetStream.Publish.Denied") return systemText("没有推流权限", "publishing is not allowed");
    // Empty makes withStatus leave the description as make built it.
    return {};
}

} // namespace media::rtmp
