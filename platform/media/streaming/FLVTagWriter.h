#pragma once

// Internal to platform/media: packs encoded H.264 and AAC into FLV tags (what RTMP carries as
// audio, video and data messages), through FFmpeg's FLV muxer writing into memory. The two tracks
// come from encoders that run at their own pace, so packets are put in time order first: the muxer
// (and a server that records) takes only time stamps that never go back.

#include <cstdint>
#include <deque>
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

    // A packet of the video or audio encoder, its times in the encoder's time base. It is packed
    // once the other track has caught up with it, or once packets spanning
    // `maximumHoldMilliseconds` wait for a track that fell silent; a packet older than one already
    // packed is dropped.
    std::expected<void, std::string> write(AVPacket* packet, bool video);
    // Whether each track still receives packets: one whose device went away is not waited for.
    void setTracksReceiving(bool video, bool audio);
    // Packs every packet still waiting.
    std::expected<void, std::string> flush();
    std::vector<FLVTag> takeTags();
    // Packets that came later than newer ones of the other track had been packed, of both tracks
    // or of one.
    std::uint64_t droppedLatePackets() const { return droppedLateVideo_ + droppedLateAudio_; }
    std::uint64_t droppedLatePackets(bool video) const { return video ? droppedLateVideo_ : droppedLateAudio_; }
    // Whether a packet at `milliseconds` would come too late now: newer ones have been packed.
    bool isLate(std::int64_t milliseconds) const { return milliseconds < lastPacked_; }

    static constexpr std::int64_t maximumHoldMilliseconds = 3000;

private:
    FLVTagWriter() = default;
    static int collect(void* opaque, std::uint8_t* bytes, int size);
    void parse();
    std::expected<void, std::string> packDue(bool everything);
    std::deque<ffmpeg::PacketPtr>* nextDue(bool everything);

    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    std::deque<ffmpeg::PacketPtr> videoQueue_; // times in milliseconds
    std::deque<ffmpeg::PacketPtr> audioQueue_;
    bool videoReceiving_ = true;
    bool audioReceiving_ = true;
    std::int64_t lastPacked_ = INT64_MIN;
    std::uint64_t droppedLateVideo_ = 0;
    std::uint64_t droppedLateAudio_ = 0;
    std::string pending_;
    bool headerSkipped_ = false;
    std::vector<FLVTag> tags_;
};

} // namespace media::rtmp
