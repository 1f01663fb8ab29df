#pragma once

// Internal to platform/media: converts interleaved float sound between sample rates and channel
// counts, keeping the sound continuous across calls.

#include <memory>
#include <vector>

#include "platform/media/AudioBuffer.h"
#include "platform/media/codec/FFmpegSupport.h"

namespace media::ffmpeg {

class AudioConverter {
public:
    AudioConverter(int outputRate, int outputChannels);
    ~AudioConverter();

    // Appends `input` converted to `out`; a change of the input's format restarts the conversion.
    // Sound outside the bounds of isSoundFormatInBounds() is dropped.
    void convert(const AudioBuffer& input, std::vector<float>& out);
    int outputRate() const { return outputRate_; }
    int outputChannels() const { return outputChannels_; }

private:
    int outputRate_;
    int outputChannels_;
    int inputRate_ = 0;
    int inputChannels_ = 0;
    SwrPtr context_;
};

} // namespace media::ffmpeg
