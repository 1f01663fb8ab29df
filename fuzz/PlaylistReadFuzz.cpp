// Feeds arbitrary bytes as an HLS playlist to the demuxer the player reads playlists with
// (FFmpeg's), from memory, opening nothing it names: master playlists, media playlists, keys,
// byte ranges, maps. Nothing may crash, leak or read out of bounds, whatever the text.
extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/codec/MemoryInput.h"

namespace {

int refuseOpening(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    media::ffmpeg::MemoryInput input(bytes);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = input.context();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = refuseOpening;
    const AVInputFormat* hls = av_find_input_format("hls");
    if (avformat_open_input(&format, nullptr, hls, nullptr) < 0) return 0; // frees the context
    AVPacket* packet = av_packet_alloc();
    for (int i = 0; i < 16 && av_read_frame(format, packet) >= 0; ++i) av_packet_unref(packet);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return 0;
}
