#include "platform/media/codec/MemoryInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <sstream>

namespace media::ffmpeg {

MemoryInput::MemoryInput(Bytes bytes) : bytes_(std::move(bytes)) {
    constexpr int bufferSize = 32 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    context_ = avio_alloc_context(buffer, bufferSize, 0, this, read, nullptr, seek);
}

MemoryInput::~MemoryInput() {
    if (!context_) return;
    av_freep(&context_->buffer);
    avio_context_free(&context_);
}

int MemoryInput::read(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<MemoryInput*>(opaque);
    const auto left = static_cast<std::int64_t>(self->bytes_->size()) - self->position_;
    if (left <= 0) return AVERROR_EOF;
    const int count = static_cast<int>(std::min<std::int64_t>(left, size));
    std::memcpy(buffer, self->bytes_->data() + self->position_, static_cast<std::size_t>(count));
    self->position_ += count;
    return count;
}

std::int64_t MemoryInput::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(self->bytes_->size());
    if (whence & AVSEEK_SIZE) return size;
    std::int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target = self->position_ + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    self->position_ = target;
    return target;
}

bool isSoundFileFormat(const char* demuxerNames) {
    if (!demuxerNames) return false;
    std::vector<std::string> accepted;
    std::istringstream acceptedNames(soundFormats);
    for (std::string name; std::getline(acceptedNames, name, ',');) accepted.push_back(name);
    std::istringstream names(demuxerNames);
    for (std::string name; std::getline(names, name, ',');)
        if (std::find(accepted.begin(), accepted.end(), name) != accepted.end()) return true;
    return false;
}

namespace {

int refuseOpening(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

} // namespace

std::expected<SoundDescription, std::string> probeSound(const Bytes& bytes) {
    if (auto ready = ensureInitialized(); !ready) return std::unexpected(ready.error());
    const std::string notSound = "the data is not sound in a supported format";
    if (!bytes || bytes->empty()) return std::unexpected(notSound);
    MemoryInput input(bytes);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = input.context();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = refuseOpening; // bytes name no other files
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", soundFormats, 0);
    const int opened = avformat_open_input(&format, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return std::unexpected(notSound);
    struct Closer {
        AVFormatContext*& format;
        ~Closer() { avformat_close_input(&format); }
    } closer{format};
    if (!isSoundFileFormat(format->iformat->name) || avformat_find_stream_info(format, nullptr) < 0) return std::unexpected(notSound);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return std::unexpected(notSound);
    const std::string outOfBounds = "the sound's rate or channels are outside what a player takes";
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    if (!isSoundFormatInBounds(parameters->sample_rate, parameters->ch_layout.nb_channels)) return std::unexpected(outOfBounds);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(decoder.get(), format->streams[index]->codecpar) < 0 || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::unexpected(notSound);
    // The first sound must decode.
    auto packet = makePacket();
    auto frame = makeFrame();
    bool decoded = false;
    while (!decoded && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            decoded = avcodec_receive_frame(decoder.get(), frame.get()) >= 0 && frame->nb_samples > 0;
        av_packet_unref(packet.get());
    }
    if (!decoded) return std::unexpected(notSound);
    if (!isSoundFormatInBounds(frame->sample_rate, frame->ch_layout.nb_channels)) return std::unexpected(outOfBounds);
    SoundDescription description;
    description.sampleRate = decoder->sample_rate;
    description.channels = decoder->ch_layout.nb_channels;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) description.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    return description;
}

} // namespace media::ffmpeg
