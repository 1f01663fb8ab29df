#pragma once

// Internal to platform/media: packs encoded H.264 and AAC into FLV tags (what RTMP carries as
// audio, video and data messages), through FFmpeg's FLV muxer writing into memory.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/codec/FFmpegSupport.h"

struct AVIOContext;

namespace media::rtmp {

struct FLVTag {
    std::uint8_t type = 0; // 8 audio, 9 video, 18 script data
    std::uint32_t timestamp = 0; // milliseconds
    std::string body;
};

class FLVTagWriter {
public:
    // Either encoder may be null (a stream without that track). The header's tags (metadata and
    // the decoders' configurations) are ready at once in takeTags().
    static std::expected<std::unique_ptr<FLVTagWriter>, std::string> make(AVCodecContext* video, AVCodecContext* audio);
    ~FLVTagWriter();

    // A packet of the video or audio encoder, its times in the encoder's time base.
    std::expected<void, std::string> write(AVPacket* packet, bool video);
    std::vector<FLVTag> takeTags();

private:
    FLVTagWriter() = default;
    static int collect(void* opaque, std::uint8_t* bytes, int size);
    void parse();

    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    std::string pending_;
    bool headerSkipped_ = false;
    std::vector<FLVTag> tags_;
};

} // namespace media::rtmp
