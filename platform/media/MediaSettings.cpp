/*
 * Checks video and audio settings in a fixed order and returns the text of the first rule broken.
 */
#include "platform/media/MediaSettings.h"

#include <cmath>

namespace media {

std::string validate(const VideoSettings& s) {
    if (s.width < 16 || s.height < 16 || s.width > 4096 || s.height > 4096) return "video size out of range";
    if (s.width % 2 != 0 || s.height % 2 != 0) return "video width and height must be even";
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(s.frameRate >= 1 && s.frameRate <= 120)) return "frame rate out of range";
    if (s.bitRate < 10'000) return "video bit rate too low";
    // The negation catches NaN and the second test infinity.
    if (!(s.keyFrameInterval > 0) || !std::isfinite(s.keyFrameInterval)) return "key frame interval must be positive";
    return {};
}

std::string validate(const AudioSettings& s) {
    if (s.sampleRate < 8000 || s.sampleRate > 192000) return "sample rate out of range";
    if (s.channels < 1 || s.channels > 2) return "only mono and stereo audio are supported";
    // Bit rate and bit depth are checked only for the format that uses them, so AppleIMA4 passes
    // with any value in either.
    if (s.format == AudioFormat::AAC && s.bitRate < 8'000) return "audio bit rate too low";
    if (s.format == AudioFormat::LinearPCM && s.bitDepthHint != 16 && s.bitDepthHint != 24 && s.bitDepthHint != 32)
        return "linear PCM takes 16, 24 or 32 bits";
    return {};
}

} // namespace media
