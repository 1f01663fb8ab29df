#pragma once

#include <cstddef>
#include <vector>

namespace media {

// Sound as captured: interleaved float samples in -1...1, with the time of the first sample in
// seconds on its source's time line.
struct AudioBuffer {
    double time = 0;
    int sampleRate = 48000;
    int channels = 1;
    std::vector<float> samples;

    std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double duration() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0; }
};

} // namespace media
