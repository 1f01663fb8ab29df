/*
 * Decodes one stream of an opened container and hands its pictures or sound to a Sink. The open
 * functions choose the stream and set up its codec; decode then takes frames out of the codec,
 * times them against the origin, and passes pictures through carryTurn and sound through resample
 * and cutAndQueue. Both paths share skipBefore_, set by startOver: output before that time is
 * dropped, and the first that reaches past it clears it. For video the last dropped picture is
 * kept, so that showHeldPicture has something to show when nothing reached the target.
 */
#include "platform/media/playback/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/media/playback/PlaybackTime.h"

namespace media::detail {

// What the sound is resampled from, so that a frame in another rate, format or layout (a stream
// that changes them) gets a resampler of its own.
struct StreamDecoder::Resampler {
    ffmpeg::SwrPtr context;
    int rate = 0;
    int format = -1;
    AVChannelLayout layout{};

    // A layout with a custom channel order owns allocated memory, which only this call releases.
    ~Resampler() { av_channel_layout_uninit(&layout); }
};

StreamDecoder::StreamDecoder() : resampler_(std::make_unique<Resampler>()) {}

// Defined here because deleting a Resampler needs its complete type.
StreamDecoder::~StreamDecoder() = default;

std::unique_ptr<StreamDecoder> StreamDecoder::openVideo(AVFormatContext& format) { return open(format, true); }

std::unique_ptr<StreamDecoder> StreamDecoder::openSound(AVFormatContext& format) {
    auto decoder = open(format, false);
    if (!decoder) return nullptr;
    // Sound at an absurd rate or with too many channels is not played (a rate still unknown here
    // is checked on every decoded frame).
    const AVCodecContext& sound = *decoder->context_;
    // A value still unknown is replaced by a minimum so that the known one decides alone; with
    // both unknown, the check is left to resample.
    const bool rateKnown = sound.sample_rate != 0, channelsKnown = sound.ch_layout.nb_channels != 0;
    if ((rateKnown || channelsKnown) &&
        !ffmpeg::isSoundFormatInBounds(rateKnown ? sound.sample_rate : ffmpeg::minimumSampleRate,
                                       channelsKnown ? sound.ch_layout.nb_channels : 1))
        return nullptr;
    return decoder;
}

int StreamDecoder::uprightTurn(const AVFrame& frame) {
    const AVFrameSideData* matrix = av_frame_get_side_data(&frame, AV_FRAME_DATA_DISPLAYMATRIX);
    if (!matrix || matrix->size < 9 * sizeof(std::int32_t)) return 0;
    // The matrix turns the picture counterclockwise by this angle; a turn that is not a quarter
    // (none a camera records) is taken as the nearest quarter.
    const double counterclockwise = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix->data));
    // A matrix that cannot be inverted has no angle and yields NaN, which lround cannot turn into
    // a meaningful number.
    if (!std::isfinite(counterclockwise)) return 0;
    // The sign flips to clockwise, and the double remainder keeps the result from 0 to 270: 90
    // counterclockwise gives -1 quarter, then 3, so 270.
    const long quarters = std::lround(-counterclockwise / 90);
    return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

bool StreamDecoder::holdsPictures(const AVFormatContext& format) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        // Cover art is also listed as a video stream, but is a single attached picture and does
        // not count.
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            return true;
    }
    return false;
}

std::unique_ptr<StreamDecoder> StreamDecoder::open(AVFormatContext& format, bool video) {
    const AVMediaType type = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    const AVCodec* codec = nullptr;
    // Passing &codec makes FFmpeg look for a stream it has a decoder for, and returns that decoder
    // too.
    const int index = av_find_best_stream(&format, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) return nullptr;
    std::unique_ptr<StreamDecoder> decoder(new StreamDecoder);
    decoder->video_ = video;
    decoder->streamIndex_ = index;
    // The stream belongs to the format context, which therefore has to outlive this decoder.
    decoder->stream_ = format.streams[index];
    decoder->context_.reset(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(decoder->context_.get(), decoder->stream_->codecpar) < 0) return nullptr;
    decoder->context_->thread_count = video ? 4 : 1;
    if (avcodec_open2(decoder->context_.get(), codec, nullptr) < 0) return nullptr;
    // Stands in for pictures that carry no duration of their own: 25/1 gives 0.04 s. An unknown
    // rate is 0/0 or 0/1 and must not be divided by.
    if (decoder->stream_->avg_frame_rate.num > 0 && decoder->stream_->avg_frame_rate.den > 0)
        decoder->frameDuration_ = 1.0 / av_q2d(decoder->stream_->avg_frame_rate);
    std::size_t size = 0;
    if (const std::uint8_t* matrix = av_stream_get_side_data(decoder->stream_, AV_PKT_DATA_DISPLAYMATRIX, &size);
        video && matrix && size >= sizeof(DisplayMatrix)) {
        DisplayMatrix copy;
        std::memcpy(copy.data(), matrix, sizeof copy);
        decoder->displayMatrix_ = copy;
    }
    return decoder;
}

AVRational StreamDecoder::timeBase() const { return stream_->time_base; }

std::optional<double> StreamDecoder::startTime() const {
    if (stream_->start_time == AV_NOPTS_VALUE) return std::nullopt;
    return streamSeconds(stream_->start_time, stream_->time_base);
}

int StreamDecoder::width() const { return context_->width; }

int StreamDecoder::height() const { return context_->height; }

// A null packet starts draining: the codec then gives out the frames it still holds back.
void StreamDecoder::decode(const AVPacket* packet, double origin, Sink& sink) {
    const int sent = avcodec_send_packet(context_.get(), packet);
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) return; // a damaged packet is skipped
    AVFrame* frame = frame_.get();
    for (;;) {
        // One packet may yield no frame or several, so frames are taken until the codec wants more
        // input, is drained or fails.
        const int received = avcodec_receive_frame(context_.get(), frame);
        if (received < 0) break;
        const AVRational base = stream_->time_base;
        const bool stamped = frame->best_effort_timestamp != AV_NOPTS_VALUE;
        // A frame without a timestamp is placed where the one before it ended.
        double time = stamped ? streamSeconds(frame->best_effort_timestamp, base) - origin : nextTime_;
        if (video_) {
            const double duration = frame->pkt_duration > 0 ? streamSeconds(frame->pkt_duration, base) : frameDuration_;
            nextTime_ = time + duration;
            // A picture is dropped when it ends at or before the target. For a target of 5.00 and
            // 0.04 s pictures, the one at 4.96 is held, while one at 4.98 is shown with its own
            // time.
            if (skipBefore_ && time + duration <= *skipBefore_ + timeEpsilon) {
                // av_frame_move_ref does not release what its destination holds, so the earlier
                // held picture goes first. The move leaves frame empty, so continue may pass over
                // the unref below.
                av_frame_unref(held_.get());
                av_frame_move_ref(held_.get(), frame);
                heldTime_ = time;
                heldDuration_ = duration;
                continue;
            }
            skipBefore_.reset();
            av_frame_unref(held_.get());
            carryTurn(*frame);
            sink.picture(*frame, time, duration);
        } else {
            nextTime_ = time + static_cast<double>(frame->nb_samples) / std::max(1, frame->sample_rate);
            resample(*frame, time, sink);
        }
        // The sink has to have taken its own reference by now if it keeps the picture.
        av_frame_unref(frame);
    }
}

void StreamDecoder::carryTurn(AVFrame& frame) {
    // How to turn a picture holds until said otherwise: a stream's (an MPEG-4 track's matrix), or
    // the last picture's that said (H.264 says it with its key pictures), is handed on to each
    // picture that does not say so itself.
    if (const AVFrameSideData* own = av_frame_get_side_data(&frame, AV_FRAME_DATA_DISPLAYMATRIX);
        own && own->size >= sizeof(DisplayMatrix)) {
        displayMatrix_.emplace();
        std::memcpy(displayMatrix_->data(), own->data, sizeof(DisplayMatrix));
    } else if (displayMatrix_) {
        // When the side data cannot be allocated, the picture goes on without a turn.
        if (AVFrameSideData* matrix = av_frame_new_side_data(&frame, AV_FRAME_DATA_DISPLAYMATRIX, sizeof(DisplayMatrix)))
            std::memcpy(matrix->data, displayMatrix_->data(), sizeof(DisplayMatrix));
    }
}

void StreamDecoder::resample(const AVFrame& frame, double time, Sink& sink) {
    if (frame.nb_samples <= 0 || !ffmpeg::isSoundFormatInBounds(frame.sample_rate, frame.ch_layout.nb_channels)) return;
    Resampler& resampler = *resampler_;
    // The resampler is kept from frame to frame while the input stays the same, since it carries
    // samples over between calls.
    if (!resampler.context || resampler.rate != frame.sample_rate || resampler.format != frame.format ||
        av_channel_layout_compare(&resampler.layout, &frame.ch_layout) != 0) {
        AVChannelLayout output{};
        av_channel_layout_default(&output, DecodedAudio::channels);
        SwrContext* context = nullptr;
        const int r = swr_alloc_set_opts2(&context, &output, AV_SAMPLE_FMT_FLT, DecodedAudio::sampleRate,
                                          const_cast<AVChannelLayout*>(&frame.ch_layout),
                                          static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&output);
        // Ownership is taken before the result is checked, so a context that fails to initialise
        // is freed as well.
        resampler.context.reset(context);
        if (r < 0 || swr_init(context) < 0) {
            resampler.context.reset();
            return;
        }
        // Recorded only once the context works; after a failure the next frame tries again.
        resampler.rate = frame.sample_rate;
        resampler.format = frame.format;
        av_channel_layout_uninit(&resampler.layout);
        av_channel_layout_copy(&resampler.layout, &frame.ch_layout);
    }
    // The frame is resampled a slice at a time, each slice queued as a chunk of its own, so that
    // no conversion needs room for more than a slice's sound.
    constexpr int channels = DecodedAudio::channels;
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int planes = planar ? frame.ch_layout.nb_channels : 1;
    // The step from one sample to the next within a plane: stereo 16-bit sound steps 4 bytes in
    // its one plane when packed, and 2 bytes in each of two planes when planar.
    const int frameBytes = av_get_bytes_per_sample(format) * (planar ? 1 : frame.ch_layout.nb_channels);
    std::vector<const std::uint8_t*> input(static_cast<std::size_t>(planes));
    std::size_t producedSamples = 0;
    for (int offset = 0; offset < frame.nb_samples;) {
        const int slice = std::min(ffmpeg::resampleSliceFrames, frame.nb_samples - offset);
        // extended_data reaches every plane, also for planar sound with more channels than data
        // has room for.
        for (int plane = 0; plane < planes; ++plane)
            input[static_cast<std::size_t>(plane)] =
                frame.extended_data[plane] + static_cast<std::ptrdiff_t>(offset) * frameBytes;
        // Advanced before the early continues below, which would otherwise repeat the same slice
        // forever.
        offset += slice;
        // An upper bound that includes what the resampler has buffered; the chunk is trimmed to
        // the real count after converting.
        const int capacity = swr_get_out_samples(resampler.context.get(), slice);
        if (capacity <= 0) continue;
        DecodedAudio chunk;
        // Timed by what has come out, not by the input offset, so that the chunks of a frame join
        // without gaps even when the resampler holds samples back.
        chunk.time = time + static_cast<double>(producedSamples) / DecodedAudio::sampleRate;
        chunk.samples.resize(static_cast<std::size_t>(capacity) * channels);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(chunk.samples.data())};
        const int produced = swr_convert(resampler.context.get(), out, capacity, input.data(), slice);
        if (produced <= 0) continue;
        producedSamples += static_cast<std::size_t>(produced);
        chunk.samples.resize(static_cast<std::size_t>(produced) * channels);
        cutAndQueue(std::move(chunk), sink);
    }
}

void StreamDecoder::cutAndQueue(DecodedAudio chunk, Sink& sink) {
    constexpr int channels = DecodedAudio::channels;
    if (skipBefore_) {
        // Cut the sound that lies before the seek target (or before what is queued already).
        const double cut = *skipBefore_ - chunk.time;
        // With a target of 10.00, a chunk from 9.98 to 10.03 loses 0.02 s and starts at 10.00. A
        // chunk wholly before the target is emptied, and skipBefore_ stays set for the next. Whole
        // sample frames are dropped, which keeps the interleaved channels in order.
        if (cut > 0) {
            const auto drop = std::min(
                chunk.samples.size(), static_cast<std::size_t>(std::lround(cut * DecodedAudio::sampleRate)) * channels);
            chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(drop));
            chunk.time = *skipBefore_;
            if (chunk.samples.empty()) return;
        }
        skipBefore_.reset();
    }
    sink.sound(std::move(chunk));
}

// For use after a seek. The flush discards frames from the old position and lets a drained codec
// take packets again; the held picture goes too, as it belongs to an earlier target.
void StreamDecoder::startOver(double time) {
    avcodec_flush_buffers(context_.get());
    skipBefore_ = time;
    nextTime_ = time;
    showHeld_ = true;
    av_frame_unref(held_.get());
}

void StreamDecoder::showHeldPicture(Sink& sink) {
    // A seek to the very end drops every picture, as each ends at or before it: the last of them
    // is shown rather than none.
    if (!skipBefore_ || !showHeld_ || !held_->buf[0]) return;
    // Cleared so that a second call shows nothing.
    skipBefore_.reset();
    // decode held this picture before its turn was carried over, so that is done here.
    carryTurn(*held_);
    sink.picture(*held_, heldTime_, heldDuration_);
    av_frame_unref(held_.get());
}

} // namespace media::detail
