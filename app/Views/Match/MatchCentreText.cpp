/*
 * Turns raw match values into the words and figures a user reads. Negative numbers stand for
 * unknown ones throughout, which lets callers pass -1 for a missing score.
 */
#include "Views/Match/MatchCentreText.h"

#include <algorithm>
#include <string_view>

namespace MatchCentre {

namespace {

constexpr std::string_view noDescription = "暂无描述";

bool isCodeWord(const std::string& text) {
    // One byte outside these ASCII ranges, such as a blank or a byte of a Chinese character in
    // UTF-8, makes the text count as written for people.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

} // namespace

std::string statusText(const std::string& status) {
    for (const MatchState& state : matchStates)
        if (status == state.value) return state.title;
    return isCodeWord(status) ? "未知状态" : status;
}

std::string figureText(int64_t value) { return value < 0 ? "-" : std::to_string(value); }

std::string scoreText(int64_t teamA, int64_t teamB) { return figureText(teamA) + " : " + figureText(teamB); }

std::string minuteLine(int64_t minute, const std::string& separator, const std::string& text) {
    // Minute 0 passes this test and reads "0'".
    if (minute < 0) return text;
    // Without a text the row says there is none, rather than a minute standing alone.
    return std::to_string(minute) + "'" + separator + (text.empty() ? std::string(noDescription) : text);
}

} // namespace MatchCentre
