#pragma once

// Internal to platform/media: times on a pipeline's playback timeline, in seconds, as its parts
// share them.

#include <cstdint>

struct AVRational;

namespace media::detail {

// Two times closer than this are the same time.
inline constexpr double timeEpsilon = 1e-6;

// What the demuxer hands out last of what it has read: the last picture, which it hands out only
// once the next one starts or reading ends (a live stream that stalls), and the few the decoder
// holds back. Media that goes this much further than what was read before is new; a track whose
// end lies this much behind the other's, once everything has been read, has stopped.
inline constexpr double readTailSeconds = 0.5;

// A time stamp in `base` units, in seconds.
double streamSeconds(std::int64_t value, AVRational base);

} // namespace media::detail
