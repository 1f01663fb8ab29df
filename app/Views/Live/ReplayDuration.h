#pragma once

#include <cstdint>
#include <string>

// How long a replay lasts, written one way wherever it shows (the replay list and the replay's own
// page): its whole minutes, the seconds left dropped ("62分钟" for 3725 s, "0分钟" under a minute).
namespace ReplayDuration {

std::string text(int64_t seconds);

} // namespace ReplayDuration
