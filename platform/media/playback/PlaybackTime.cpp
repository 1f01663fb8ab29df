/*
 * Scales stream time stamps to seconds in floating point.
 */
#include "platform/media/playback/PlaybackTime.h"

extern "C" {
#include <libavutil/rational.h>
}

namespace media::detail {

// Rule out AV_NOPTS_VALUE before calling; 1500 in base 1/1000 gives 1.5.
double streamSeconds(std::int64_t value, AVRational base) { return static_cast<double>(value) * av_q2d(base); }

} // namespace media::detail
