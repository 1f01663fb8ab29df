#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace MatchCentre {

// A match's state as the back end names it and as a user reads it.
struct MatchState {
    const char* value;
    const char* title;
};

inline constexpr std::array<MatchState, 3> matchStates = {{
    {"live", "进行中"},
    {"finished", "已结束"},
    {"upcoming", "即将开始"},
}};

// The words of a state: "live" gives "进行中". Any other code word (letters, digits, "_" and "-"
// only, "Live" included) is a state this client does not know and reads "未知状态"; a status
// already written for people ("第三局进行中") and the empty text are shown as sent.
std::string statusText(const std::string& status);

// A score, minute, place or count: a negative value is the back end's "not known yet" and reads
// "-", so that no "-1" reaches a user.
std::string figureText(int64_t value);

// Two scores as "1 : 1", each through figureText ("1 : -" while one is not known yet).
std::string scoreText(int64_t teamA, int64_t teamB);

// An event's line: its minute, a "'" and `separator` before `text` ("12' - 狼队 拿下一血"); an
// event before the start (a negative minute) shows `text` alone, an event without text says it has
// none ("3' - 暂无描述").
std::string minuteLine(int64_t minute, const std::string& separator, const std::string& text);

} // namespace MatchCentre
