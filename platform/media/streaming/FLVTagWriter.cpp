/*
 * Runs encoded packets through FFmpeg's FLV muxer and cuts the bytes it emits back into separate
 * tags. write queues a packet for its track, nextDue picks the queue whose front may go now, and
 * packDue hands that packet to the muxer, whose output reaches collect and then parse, which fills
 * tags_ for takeTags. The queues, the hold limit and lastPacked_ all compare dts in milliseconds,
 * so times are rescaled before queuing.
 */
#include "platform/media/streaming/FLVTagWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace media::rtmp {

namespace {

constexpr std::size_t fileHeaderSize = 9 + 4; // "FLV" header and the first previous-tag size
constexpr std::size_t tagHeaderSize = 11;

std::uint32_t bigEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

std::expected<std::unique_ptr<FLVTagWriter>, std::string> FLVTagWriter::make(AVCodecContext* video, AVCodecContext* audio) {
    if (auto ready = ffmpeg::ensureInitialized(); !ready) return std::unexpected(ready.error());
    std::unique_ptr<FLVTagWriter> writer(new FLVTagWriter);
    writer->video_ = video;
    writer->audio_ = audio;
    if (avformat_alloc_output_context2(&writer->format_, nullptr, "flv", nullptr) < 0 || !writer->format_)
        return std::unexpected("no FLV muxer");
    constexpr int bufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    // The muxer's bytes arrive in collect with the writer as opaque. The writer stays at one heap
    // address, so moving the unique_ptr out of make leaves that pointer valid.
    writer->io_ = avio_alloc_context(buffer, bufferSize, 1, writer.get(), nullptr, collect, nullptr);
    writer->format_->pb = writer->io_;
    writer->format_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;
    for (AVCodecContext* codec : {video, audio}) {
        if (!codec) continue;
        AVStream* stream = avformat_new_stream(writer->format_, nullptr);
        avcodec_parameters_from_context(stream->codecpar, codec);
        stream->time_base = {1, 1000};
        (codec == video ? writer->videoIndex_ : writer->audioIndex_) = stream->index;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "flvflags", "no_duration_filesize", 0);
    const int r = avformat_write_header(writer->format_, &options);
    av_dict_free(&options);
    if (r < 0) return std::unexpected("cannot start the FLV stream: " + ffmpeg::errorText(r));
    // Pushes the buffered header through collect now, so its tags are there when make returns.
    avio_flush(writer->io_);
    return writer;
}

FLVTagWriter::~FLVTagWriter() {
    if (format_) avformat_free_context(format_);
    if (io_) {
        // Freed through io_, since FFmpeg may have replaced the buffer that make allocated.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int FLVTagWriter::collect(void* opaque, std::uint8_t* bytes, int size) {
    auto* self = static_cast<FLVTagWriter*>(opaque);
    self->pending_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    self->parse();
    return size;
}

// A chunk need not end where a tag does, so an incomplete tag stays in pending_ until more bytes
// arrive.
void FLVTagWriter::parse() {
    if (!headerSkipped_) {
        if (pending_.size() < fileHeaderSize) return;
        pending_.erase(0, fileHeaderSize);
        headerSkipped_ = true;
    }
    for (;;) {
        if (pending_.size() < tagHeaderSize) return;
        const std::size_t size = bigEndian(pending_, 1, 3);
        // A body of 5 bytes needs 11 + 5 + 4 = 20; the last four are the previous-tag size,
        // removed with the tag.
        if (pending_.size() < tagHeaderSize + size + 4) return;
        FLVTag tag;
        tag.type = static_cast<std::uint8_t>(pending_[0] & 0x1F);
        // Bytes 4 to 6 hold the low 24 bits and byte 7 the top eight: 00 00 10, then 01, gives
        // 0x01000010.
        tag.timestamp = bigEndian(pending_, 4, 3) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(pending_[7])) << 24);
        tag.body = pending_.substr(tagHeaderSize, size);
        pending_.erase(0, tagHeaderSize + size + 4);
        tags_.push_back(std::move(tag));
    }
}

std::expected<void, std::string> FLVTagWriter::write(AVPacket* packet, bool video) {
    const int index = video ? videoIndex_ : audioIndex_;
    AVCodecContext* codec = video ? video_ : audio_;
    if (index < 0 || !codec) return {};
    ffmpeg::PacketPtr held(av_packet_clone(packet));
    if (!held) return std::unexpected("cannot pack the stream: out of memory");
    av_packet_rescale_ts(held.get(), codec->time_base, format_->streams[index]->time_base);
    // AV_NOPTS_VALUE is the lowest int64, so a missing dts would sort first and be dropped as late
    // once a packet had been packed.
    if (held->dts == AV_NOPTS_VALUE) held->dts = held->pts;
    held->stream_index = index;
    (video ? videoQueue_ : audioQueue_).push_back(std::move(held));
    return packDue(false);
}

std::expected<void, std::string> FLVTagWriter::flush() { return packDue(true); }

// Packs nothing itself: packets held for a silent track go out at the next write or flush.
void FLVTagWriter::setTracksReceiving(bool video, bool audio) {
    videoReceiving_ = video;
    audioReceiving_ = audio;
}

// With packets in both queues the earlier dts goes first, video on a tie. With one queue empty,
// the other waits until it spans more than the limit: 0 to 3000 still waits, 0 to 3001 releases
// the front.
std::deque<ffmpeg::PacketPtr>* FLVTagWriter::nextDue(bool everything) {
    const bool bothTracks = videoIndex_ >= 0 && audioIndex_ >= 0 && videoReceiving_ && audioReceiving_;
    if (!videoQueue_.empty() && !audioQueue_.empty())
        return videoQueue_.front()->dts <= audioQueue_.front()->dts ? &videoQueue_ : &audioQueue_;
    auto* waiting = !videoQueue_.empty() ? &videoQueue_ : !audioQueue_.empty() ? &audioQueue_ : nullptr;
    if (!waiting) return nullptr;
    if (everything || !bothTracks) return waiting;
    // The other track has nothing yet: wait for it, but not without end.
    return waiting->back()->dts - waiting->front()->dts > maximumHoldMilliseconds ? waiting : nullptr;
}

std::expected<void, std::string> FLVTagWriter::packDue(bool everything) {
    bool packed = false;
    while (auto* queue = nextDue(everything)) {
        ffmpeg::PacketPtr packet = std::move(queue->front());
        queue->pop_front();
        // Equal times pass: after 500, a packet at 500 is packed, while one at 480 is dropped and
        // counted for its track.
        if (packet->dts < lastPacked_) {
            ++(packet->stream_index == videoIndex_ ? droppedLateVideo_ : droppedLateAudio_);
            continue;
        }
        lastPacked_ = packet->dts;
        if (const int r = av_write_frame(format_, packet.get()); r < 0)
            return std::unexpected("cannot pack the stream: " + ffmpeg::errorText(r));
        packed = true;
    }
    if (packed) avio_flush(io_);
    return {};
}

// The swap leaves tags_ empty, so each tag is handed out once.
std::vector<FLVTag> FLVTagWriter::takeTags() {
    std::vector<FLVTag> out;
    out.swap(tags_);
    return out;
}

} // namespace media::rtmp
