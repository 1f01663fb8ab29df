#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/media/VideoFrame.h"
#include "platform/ui/drawing/PixelBuffer.h"

namespace media {

// The picture of the test-pattern camera: colour bars that move sideways from frame to frame
// under a band that carries the frame number as sixteen black or white cells (a white guard
// cell, fourteen bits, most significant first, and a black guard cell), large enough to survive
// encoding and scaling, so that tests can read back which frame is shown.
class TestPattern {
public:
    static constexpr int cellCount = 16;
    static constexpr std::uint32_t frameNumberModulus = 1u << 14;

    // A frame of the pattern; `frameNumber` is taken modulo frameNumberModulus.
    static std::shared_ptr<VideoFrame> frame(int width, int height, std::uint32_t frameNumber, double time = 0);
    static void draw(VideoFrame& frame, std::uint32_t frameNumber);

    // The number in the band of a picture of the pattern (the whole picture, not letterboxed);
    // none when the band cannot be read.
    static std::optional<std::uint32_t> frameNumber(const ui::PixelBuffer& picture);
    static std::optional<std::uint32_t> frameNumber(const VideoFrame& frame);

    // The height of the number band for a picture of that height.
    static int bandHeight(int height);
};

// The tone of the tone microphone: a sine wave, continuous across calls.
class ToneGenerator {
public:
    explicit ToneGenerator(double frequency = 440, double amplitude = 0.25) : frequency_(frequency), amplitude_(amplitude) {}
    // Fills `frames` frames of interleaved samples for `channels` channels at `sampleRate`,
    // starting at sample `firstSample` of the tone.
    void fill(float* out, std::size_t frames, int channels, int sampleRate, std::uint64_t firstSample) const;

private:
    double frequency_;
    double amplitude_;
};

} // namespace media
