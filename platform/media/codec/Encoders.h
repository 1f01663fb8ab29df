#pragma once

// Internal to platform/media: H.264, AAC, IMA ADPCM and PCM encoders over libavcodec, shared by
// the asset writer and the RTMP stream.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/MediaSettings.h"
#include "platform/media/VideoFrame.h"
#include "platform/media/codec/FFmpegSupport.h"

namespace media::ffmpeg {

class VideoEncoder {
public:
    // Encoder time stamps count in these ticks per second.
    static constexpr int ticksPerSecond = 90000;

    // `globalHeader` puts the parameter sets in the codec's extra data (MP4, FLV) instead of in
    // the stream (MPEG-TS).
    static std::expected<std::unique_ptr<VideoEncoder>, std::string> make(const VideoSettings& settings, bool globalHeader);
    ~VideoEncoder();

    // Encodes one frame shown at `time` seconds; the picture is cropped to the encoder's aspect
    // and scaled to its size. Packets that come out are appended to `out`.
    std::expected<void, std::string> encode(const VideoFrame& frame, double time, std::vector<PacketPtr>& out);
    std::expected<void, std::string> flush(std::vector<PacketPtr>& out);

    AVCodecContext* context() const { return context_.get(); }
    const VideoSettings& settings() const { return settings_; }

private:
    VideoEncoder() = default;
    std::expected<void, std::string> drain(std::vector<PacketPtr>& out);

    VideoSettings settings_;
    CodecContextPtr context_;
    FramePtr picture_;
    SwsPtr scaler_;
    int scalerWidth_ = 0, scalerHeight_ = 0;
    std::int64_t lastPts_ = -1;
};

class AudioEncoder {
public:
    static std::expected<std::unique_ptr<AudioEncoder>, std::string> make(const AudioSettings& settings, bool globalHeader);
    ~AudioEncoder();

    // Interleaved float samples at the settings' rate and channel count. Time stamps count samples
    // from the first one given.
    std::expected<void, std::string> encode(const float* samples, std::size_t frames, std::vector<PacketPtr>& out);
    // Encodes what is left (a short last frame) and drains the encoder.
    std::expected<void, std::string> flush(std::vector<PacketPtr>& out);

    AVCodecContext* context() const { return context_.get(); }
    const AudioSettings& settings() const { return settings_; }
    std::int64_t samplesEncoded() const { return nextPts_; }

private:
    AudioEncoder() = default;
    std::expected<void, std::string> encodePending(bool includeShortFrame, std::vector<PacketPtr>& out);
    std::expected<void, std::string> drain(std::vector<PacketPtr>& out);

    AudioSettings settings_;
    CodecContextPtr context_;
    SwrPtr converter_;
    int frameSize_ = 1024;
    std::vector<float> pending_; // interleaved, not yet encoded
    std::int64_t nextPts_ = 0;
};

} // namespace media::ffmpeg
