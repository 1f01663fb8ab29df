/*
 * Integer division drops the remainder, so 119 seconds gives 1 minute.
 */
#include "Views/Live/ReplayDuration.h"

namespace ReplayDuration {

std::string text(int64_t seconds) { return std::to_string(seconds / 60) + "分钟"; }

} // namespace ReplayDuration
