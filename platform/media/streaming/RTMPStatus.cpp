#include "platform/media/streaming/RTMPStatus.h"

#include <algorithm>

namespace media::rtmp {

namespace {

constexpr std::string_view unexpectedStatus = "unexpected status";

} // namespace

std::string shownStatusCode(std::string_view code, std::string_view secret) {
    const bool shaped = !code.empty() && code.size() <= 64 && std::ranges::all_of(code, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
    });
    if (!shaped || (!secret.empty() && code.find(secret) != std::string_view::npos)) return std::string(unexpectedStatus);
    return std::string(code);
}

std::string statusCodeForUser(std::string_view code, std::string_view secret) {
    std::string shown = shownStatusCode(code, secret);
    return shown == unexpectedStatus ? std::string() : shown;
}

} // namespace media::rtmp
