/*
 * Brings interleaved float sound to one output rate and channel count with libswresample,
 * appending to the caller's vector. Input already in that format is copied; other input goes
 * through a resampler kept between calls, whose held-back samples join one buffer to the next, so
 * one converter should serve one continuous stream.
 */
#include "platform/media/codec/AudioConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace media::ffmpeg {

AudioConverter::AudioConverter(int outputRate, int outputChannels) : outputRate_(outputRate), outputChannels_(outputChannels) {}

AudioConverter::~AudioConverter() = default;

void AudioConverter::convert(const AudioBuffer& input, std::vector<float>& out) {
    const std::size_t frames = input.frameCount();
    if (frames == 0 || !isSoundFormatInBounds(input.sampleRate, input.channels)) return;
    if (input.sampleRate == outputRate_ && input.channels == outputChannels_) {
        out.insert(out.end(), input.samples.begin(), input.samples.end());
        return;
    }
    if (!context_ || input.sampleRate != inputRate_ || input.channels != inputChannels_) {
        AVChannelLayout in{}, outLayout{};
        av_channel_layout_default(&in, input.channels);
        av_channel_layout_default(&outLayout, outputChannels_);
        SwrContext* context = nullptr;
        const int r = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_FLT, outputRate_, &in, AV_SAMPLE_FMT_FLT,
                                          input.sampleRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&outLayout);
        // Owned before the check, so a context that fails to initialise is freed. The input format
        // is stored after success alone; after a failure the empty context_ makes the next call
        // try again.
        context_.reset(context);
        if (r < 0 || swr_init(context) < 0) {
            context_.reset();
            return;
        }
        inputRate_ = input.sampleRate;
        inputChannels_ = input.channels;
    }
    for (std::size_t done = 0; done < frames;) {
        const int slice = static_cast<int>(std::min<std::size_t>(resampleSliceFrames, frames - done));
        // An upper bound that includes samples held back from earlier slices. out grows to it and
        // is then cut to what was produced: for stereo, room for 500 frames is 1000 floats, and
        // 480 produced leave 960.
        const int capacity = swr_get_out_samples(context_.get(), slice);
        if (capacity <= 0) return;
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(capacity) * static_cast<std::size_t>(outputChannels_));
        // Taken after the resize, which may move the vector's storage.
        std::uint8_t* outPlanes[1] = {reinterpret_cast<std::uint8_t*>(out.data() + start)};
        const std::uint8_t* inPlanes[1] = {reinterpret_cast<const std::uint8_t*>(input.samples.data() + done * static_cast<std::size_t>(input.channels))};
        const int produced = swr_convert(context_.get(), outPlanes, capacity, inPlanes, slice);
        // A failed conversion gives a negative count, taken as 0: that slice adds nothing and the
        // loop goes on.
        out.resize(start + static_cast<std::size_t>(std::max(0, produced)) * static_cast<std::size_t>(outputChannels_));
        done += static_cast<std::size_t>(slice);
    }
}

} // namespace media::ffmpeg
