/*
 * Feeds pictures and samples through encoders into an FFmpeg muxer. make checks the settings
 * against the container, pairs an encoder with a stream for each track, opens the output and
 * writes the header. The append calls encode, then hand the packets to Impl::write, which converts
 * their times and interleaves the tracks. finishWriting drains the encoders and writes the
 * trailer, while a writer dropped before that gets only the trailer, from ~Impl, without what the
 * encoders still held.
 */
#include "platform/media/AssetWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <unistd.h>

#include "platform/media/codec/Encoders.h"

namespace media {

using ffmpeg::AudioEncoder;
using ffmpeg::PacketPtr;
using ffmpeg::VideoEncoder;

// format owns both streams, so the stream pointers are borrowed and die with it. A track that was
// not asked for has a null encoder and a null stream, which is what the append calls test.
struct AssetWriter::Impl {
    AVFormatContext* format = nullptr;
    std::unique_ptr<VideoEncoder> video;
    std::unique_ptr<AudioEncoder> audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    bool headerWritten = false;
    bool finished = false;

    // Also cleans up when make fails halfway, so each step depends on how far things got: a
    // trailer is valid only after a header. The order matters too, as the trailer still writes
    // through pb, and freeing the context does not close pb.
    ~Impl() {
        if (!format) return;
        if (headerWritten && !finished) av_write_trailer(format);
        if (!(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    std::expected<void, std::string> write(std::vector<PacketPtr>& packets, AVCodecContext* codec, AVStream* stream) {
        for (auto& packet : packets) {
            // Encoder ticks become stream ticks: with a codec base of 1/30 and a stream base of
            // 1/15360, time 3 becomes 1536, both 0.1 s. The stream's base is read here, after the
            // header, because the muxer may have changed it.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank. It may hold
            // packets back to order the tracks by time.
            if (const int r = av_interleaved_write_frame(format, packet.get()); r < 0)
                return std::unexpected("cannot write the file: " + ffmpeg::errorText(r));
        }
        // finishWriting uses one vector for both tracks; without this, the spent video packets
        // would be written again as audio.
        packets.clear();
        return {};
    }
};

namespace {

const char* muxerName(AssetWriter::FileType type) {
    switch (type) {
    case AssetWriter::FileType::MPEG4: return "mp4";
    case AssetWriter::FileType::MPEGTransportStream: return "mpegts";
    case AssetWriter::FileType::HLS: return "hls";
    case AssetWriter::FileType::CoreAudio: return "caf";
    case AssetWriter::FileType::WAVE: return "wav";
    }
    return "mp4";
}

bool takesVideo(AssetWriter::FileType type) {
    return type == AssetWriter::FileType::MPEG4 || type == AssetWriter::FileType::MPEGTransportStream ||
           type == AssetWriter::FileType::HLS;
}

} // namespace

AssetWriter::AssetWriter(std::filesystem::path path, std::unique_ptr<Impl> impl)
    : path_(std::move(path)), impl_(std::move(impl)) {}

AssetWriter::~AssetWriter() = default;

std::expected<std::unique_ptr<AssetWriter>, std::string> AssetWriter::make(const std::filesystem::path& path, FileType type,
                                                                           std::optional<VideoSettings> video,
                                                                           std::optional<AudioSettings> audio, double segmentDuration) {
    if (auto ready = ffmpeg::ensureInitialized(); !ready) return std::unexpected(ready.error());
    if (!video && !audio) return std::unexpected("nothing to write: no video and no audio settings");
    if (video && !takesVideo(type)) return std::unexpected("this file type holds no video");
    if (audio) {
        // The containers that can hold video are the same ones that need AAC, so one test serves
        // both. WAVE with AAC compares false with true and is refused, as is MPEG4 with PCM.
        const bool compressedAudioFile = takesVideo(type);
        if (compressedAudioFile != (audio->format == AudioFormat::AAC))
            return std::unexpected(compressedAudioFile ? "this file type takes AAC audio" : "this file type takes IMA or PCM audio");
    }

    auto impl = std::make_unique<Impl>();
    const std::string file = path.string();
    if (const int r = avformat_alloc_output_context2(&impl->format, nullptr, muxerName(type), file.c_str()); r < 0 || !impl->format)
        return std::unexpected("cannot make the file: " + ffmpeg::errorText(r));
    // Such containers keep codec headers once, in the stream's parameters, instead of in the
    // packets. The encoders must know this when they are made, so the format context comes first.
    const bool globalHeader = (impl->format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    auto addStream = [&](AVCodecContext* codec) {
        AVStream* stream = avformat_new_stream(impl->format, nullptr);
        avcodec_parameters_from_context(stream->codecpar, codec);
        // Only a proposal to the muxer, which settles the final time base when the header is
        // written.
        stream->time_base = codec->time_base;
        stream->avg_frame_rate = codec->framerate;
        return stream;
    };
    if (video) {
        auto encoder = VideoEncoder::make(*video, globalHeader);
        if (!encoder) return std::unexpected(encoder.error());
        impl->video = std::move(*encoder);
        impl->videoStream = addStream(impl->video->context());
    }
    if (audio) {
        auto encoder = AudioEncoder::make(*audio, globalHeader);
        if (!encoder) return std::unexpected(encoder.error());
        impl->audio = std::move(*encoder);
        impl->audioStream = addStream(impl->audio->context());
    }

    AVDictionary* muxerOptions = nullptr;
    // Moves the index ahead of the media data once the trailer is written, which means a second
    // pass over the file in finishWriting.
    if (type == FileType::MPEG4) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    if (type == FileType::HLS) {
        // A playlist "out/clip.m3u8" gets "out/clip000.ts", "out/clip001.ts" and so on. A list
        // size of 0 keeps all segments in the playlist instead of just the latest.
        const auto segments = path.parent_path() / (path.stem().string() + "%03d.ts");
        av_dict_set(&muxerOptions, "hls_time", std::to_string(segmentDuration).c_str(), 0);
        av_dict_set(&muxerOptions, "hls_list_size", "0", 0);
        av_dict_set(&muxerOptions, "hls_playlist_type", "vod", 0);
        av_dict_set(&muxerOptions, "hls_segment_filename", segments.string().c_str(), 0);
    }
    // Muxers flagged AVFMT_NOFILE, such as HLS, open their outputs themselves and need no pb.
    if (!(impl->format->oformat->flags & AVFMT_NOFILE)) {
        // Created for the owner alone before FFmpeg opens (and truncates) it.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The options are still ours until the header call, so the early exits in this block
            // free them.
            av_dict_free(&muxerOptions);
            return std::unexpected("cannot create the file");
        }
        ::close(fd);
        if (const int r = avio_open(&impl->format->pb, file.c_str(), AVIO_FLAG_WRITE); r < 0) {
            av_dict_free(&muxerOptions);
            return std::unexpected("cannot open the file: " + ffmpeg::errorText(r));
        }
    }
    // FFmpeg swaps the dictionary for one holding the options it did not recognise, so it needs
    // freeing on success and failure alike.
    const int r = avformat_write_header(impl->format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (r < 0) return std::unexpected("cannot write the file header: " + ffmpeg::errorText(r));
    // From here on ~Impl owes the file a trailer.
    impl->headerWritten = true;
    return std::unique_ptr<AssetWriter>(new AssetWriter(path, std::move(impl)));
}

std::expected<void, std::string> AssetWriter::appendVideo(const VideoFrame& frame) {
    if (impl_->finished) return std::unexpected("the writer has finished");
    if (!impl_->video) return std::unexpected("this writer takes no video");
    std::vector<PacketPtr> packets;
    // An encoder may keep a frame back and give no packet yet; write then has nothing to do and
    // succeeds.
    if (auto r = impl_->video->encode(frame, frame.time(), packets); !r) return r;
    return impl_->write(packets, impl_->video->context(), impl_->videoStream);
}

std::expected<void, std::string> AssetWriter::appendAudio(std::span<const float> samples) {
    if (impl_->finished) return std::unexpected("the writer has finished");
    if (!impl_->audio) return std::unexpected("this writer takes no audio");
    const auto channels = static_cast<std::size_t>(impl_->audio->settings().channels);
    std::vector<PacketPtr> packets;
    // The encoder counts samples per channel: 960 interleaved floats in stereo are passed as 480.
    if (auto r = impl_->audio->encode(samples.data(), samples.size() / channels, packets); !r) return r;
    return impl_->write(packets, impl_->audio->context(), impl_->audioStream);
}

std::expected<void, std::string> AssetWriter::finishWriting() {
    // A repeated call is harmless and leaves the file alone.
    if (impl_->finished) return {};
    std::vector<PacketPtr> packets;
    if (impl_->video) {
        // Draining comes before the trailer, since no packet can follow it. If a flush or write
        // fails here, finished stays false and ~Impl still writes the trailer.
        if (auto r = impl_->video->flush(packets); !r) return r;
        if (auto r = impl_->write(packets, impl_->video->context(), impl_->videoStream); !r) return r;
    }
    if (impl_->audio) {
        if (auto r = impl_->audio->flush(packets); !r) return r;
        if (auto r = impl_->write(packets, impl_->audio->context(), impl_->audioStream); !r) return r;
    }
    // Set before the trailer is tried, so that ~Impl does not write a second one if this attempt
    // fails.
    impl_->finished = true;
    if (const int r = av_write_trailer(impl_->format); r < 0) return std::unexpected("cannot finish the file: " + ffmpeg::errorText(r));
    return {};
}

} // namespace media
