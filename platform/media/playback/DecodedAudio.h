#pragma once

#include <vector>

namespace media::detail {

// Decoded sound: interleaved float samples at `sampleRate`, `channels` channels.
struct DecodedAudio {
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    double time = 0;
    std::vector<float> samples;
    double duration() const { return static_cast<double>(samples.size() / channels) / sampleRate; }
};

} // namespace media::detail
