/*
 * Encodes pictures as H.264 and float sound as AAC, IMA4 or PCM through libavcodec. For both
 * encoders, make() checks the settings and opens the codec, encode() converts the input to the
 * codec's format, stamps and sends it, and drain() moves the finished packets to the caller's
 * vector. Video times come from the caller, while sound is timed by counting samples and waits in
 * pending_ until it fills a codec frame. flush() ends the stream, so it comes last: the codec
 * takes no frames after it.
 */
#include "platform/media/codec/Encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace media::ffmpeg {

namespace {

std::unexpected<std::string> failure(const std::string& what, int code) {
    return std::unexpected(what + ": " + errorText(code));
}

// EAGAIN (the codec wants more input) and EOF (it has been flushed) are the normal ends of the
// loop. Emptying the codec after each send keeps it ready to accept the next frame. Each round
// needs a new packet, as the last one was moved into out; packets received before an error stay
// there.
std::expected<void, std::string> receivePackets(AVCodecContext* context, std::vector<PacketPtr>& out) {
    for (;;) {
        PacketPtr packet = makePacket();
        const int result = avcodec_receive_packet(context, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
        if (result < 0) return failure("encoding failed", result);
        out.push_back(std::move(packet));
    }
}

} // namespace

// ---- Video ---------------------------------------------------------------------------------------

std::expected<std::unique_ptr<VideoEncoder>, std::string> VideoEncoder::make(const VideoSettings& settings, bool globalHeader) {
    if (auto ready = ensureInitialized(); !ready) return std::unexpected(ready.error());
    if (auto problem = validate(settings); !problem.empty()) return std::unexpected(problem);
    // libx264 is preferred, but another H.264 encoder will do.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) return std::unexpected("no H.264 encoder is available");

    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder);
    encoder->settings_ = settings;
    encoder->context_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = encoder->context_.get();
    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = {1, ticksPerSecond};
    c->framerate = av_d2q(settings.frameRate, 1000);
    c->bit_rate = settings.bitRate;
    c->rc_max_rate = settings.bitRate;
    c->rc_buffer_size = settings.bitRate; // one second of data
    // The interval in seconds becomes a count of pictures: 2 s at 30 pictures a second is 60, and
    // never less than 1. An equal minimum here and scenecut=0 below keep key frames at that
    // regular distance, with none added at scene changes.
    c->gop_size = std::max(1, static_cast<int>(std::lround(settings.keyFrameInterval * settings.frameRate)));
    c->keyint_min = c->gop_size;
    // Without B-frames no picture refers to a later one, so packets come out in the order the
    // pictures went in.
    c->max_b_frames = 0;
    // One thread for each 640x360 pixels' worth of picture, from 1 to 4: 640x480 gets 1, 1280x720
    // gets 4.
    c->thread_count = std::min(4, std::max(1, settings.width * settings.height / (640 * 360)));
    c->profile = FF_PROFILE_H264_MAIN;
    // Puts the parameter sets in the context's extradata, where containers such as MP4 expect
    // them, instead of in the stream.
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The results are ignored: an encoder that lacks one of these options works without it.
    if (c->priv_data) {
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        av_opt_set(c->priv_data, "x264-params", "scenecut=0", 0);
    }
    if (const int r = avcodec_open2(c, codec, nullptr); r < 0) return failure("cannot open the H.264 encoder", r);

    encoder->picture_ = makeFrame();
    encoder->picture_->format = AV_PIX_FMT_YUV420P;
    encoder->picture_->width = settings.width;
    encoder->picture_->height = settings.height;
    if (const int r = av_frame_get_buffer(encoder->picture_.get(), 0); r < 0) return failure("out of memory", r);
    return encoder;
}

VideoEncoder::~VideoEncoder() = default;

std::expected<void, std::string> VideoEncoder::encode(const VideoFrame& frame, double time, std::vector<PacketPtr>& out) {
    // The crop below is rounded down to even sizes, so each side needs at least 2 pixels.
    if (frame.width() < 2 || frame.height() < 2) return std::unexpected("empty video frame");
    // Crop the source to the encoder's aspect (centred) so that nothing is stretched.
    const double targetAspect = static_cast<double>(settings_.width) / settings_.height;
    // Only the side that is too long is cut. For a 1920x1080 source and a 640x480 encoder, 1.78
    // exceeds 1.33, so the width becomes 1080 * 4 / 3 = 1440, the height stays 1080, and x0 is
    // (1920 - 1440) / 2 = 240.
    int cropW = frame.width(), cropH = frame.height();
    if (static_cast<double>(cropW) / cropH > targetAspect) cropW = std::max(2, static_cast<int>(std::lround(cropH * targetAspect)));
    else cropH = std::max(2, static_cast<int>(std::lround(cropW / targetAspect)));
    cropW &= ~1;
    cropH &= ~1;
    const int x0 = ((frame.width() - cropW) / 2) & ~1, y0 = ((frame.height() - cropH) / 2) & ~1;

    // The scaler depends on the size of the crop, not its position, which is carried by the source
    // pointer.
    if (!scaler_ || scalerWidth_ != cropW || scalerHeight_ != cropH) {
        scaler_.reset(sws_getContext(cropW, cropH, AV_PIX_FMT_BGRA, settings_.width, settings_.height, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_) return std::unexpected("cannot convert the picture");
        scalerWidth_ = cropW;
        scalerHeight_ = cropH;
    }
    // The encoder may still hold a reference to the picture sent before; this then gives picture_
    // a buffer of its own, so that scaling does not overwrite pixels in use.
    if (const int r = av_frame_make_writable(picture_.get()); r < 0) return failure("out of memory", r);
    // Starts at the crop's top left pixel, 4 bytes a pixel. The stride remains that of the full
    // row, which steps over the columns cut off.
    const std::uint8_t* source[1] = {frame.row(y0) + static_cast<std::size_t>(x0) * 4};
    const int sourceStride[1] = {frame.bytesPerRow()};
    sws_scale(scaler_.get(), source, sourceStride, 0, cropH, picture_->data, picture_->linesize);

    std::int64_t pts = std::llround(time * ticksPerSecond);
    // Timestamps must rise strictly. A picture whose time rounds to the last tick or an earlier
    // one moves to the next: after 900, another 900 becomes 901.
    if (pts <= lastPts_) pts = lastPts_ + 1;
    lastPts_ = pts;
    picture_->pts = pts;
    if (const int r = avcodec_send_frame(context_.get(), picture_.get()); r < 0) return failure("encoding failed", r);
    return drain(out);
}

std::expected<void, std::string> VideoEncoder::flush(std::vector<PacketPtr>& out) {
    // A null frame tells the codec that the input is over, and it gives up what it still holds.
    // EOF means that it was told before, so a repeated flush is no error.
    if (const int r = avcodec_send_frame(context_.get(), nullptr); r < 0 && r != AVERROR_EOF) return failure("encoding failed", r);
    return drain(out);
}

std::expected<void, std::string> VideoEncoder::drain(std::vector<PacketPtr>& out) {
    return receivePackets(context_.get(), out);
}

// ---- Audio ---------------------------------------------------------------------------------------

std::expected<std::unique_ptr<AudioEncoder>, std::string> AudioEncoder::make(const AudioSettings& settings, bool globalHeader) {
    if (auto ready = ensureInitialized(); !ready) return std::unexpected(ready.error());
    if (auto problem = validate(settings); !problem.empty()) return std::unexpected(problem);
    AVCodecID id = AV_CODEC_ID_AAC;
    switch (settings.format) {
    case AudioFormat::AAC: id = AV_CODEC_ID_AAC; break;
    case AudioFormat::AppleIMA4: id = AV_CODEC_ID_ADPCM_IMA_QT; break;
    case AudioFormat::LinearPCM:
        // A hint other than 24 or 32 gives 16-bit samples.
        id = settings.bitDepthHint == 24 ? AV_CODEC_ID_PCM_S24LE
             : settings.bitDepthHint == 32 ? AV_CODEC_ID_PCM_S32LE
                                           : AV_CODEC_ID_PCM_S16LE;
        break;
    }
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return std::unexpected("no encoder for this audio format");

    std::unique_ptr<AudioEncoder> encoder(new AudioEncoder);
    encoder->settings_ = settings;
    encoder->context_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = encoder->context_.get();
    c->sample_rate = settings.sampleRate;
    av_channel_layout_default(&c->ch_layout, settings.channels);
    // Takes the first sample format the encoder lists; converter_ brings the caller's interleaved
    // floats to it.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // One tick is one sample, so timestamps are plain sample counts.
    c->time_base = {1, settings.sampleRate};
    if (settings.format == AudioFormat::AAC) c->bit_rate = settings.bitRate;
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(c, codec, nullptr); r < 0) return failure("cannot open the audio encoder", r);
    // PCM encoders set no frame size; their sound is cut into pieces of 1024.
    encoder->frameSize_ = c->frame_size > 0 ? c->frame_size : 1024;

    AVChannelLayout inputLayout{};
    av_channel_layout_default(&inputLayout, settings.channels);
    SwrContext* converter = nullptr;
    // Rate and channels are the same on both sides, so only the sample format changes and as many
    // samples come out as go in. encodePending() relies on this when it gives one count for both.
    const int r = swr_alloc_set_opts2(&converter, &c->ch_layout, c->sample_fmt, c->sample_rate, &inputLayout,
                                      AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    encoder->converter_.reset(converter);
    if (r < 0 || swr_init(converter) < 0) return std::unexpected("cannot convert the audio samples");
    return encoder;
}

AudioEncoder::~AudioEncoder() = default;

std::expected<void, std::string> AudioEncoder::encode(const float* samples, std::size_t frames, std::vector<PacketPtr>& out) {
    pending_.insert(pending_.end(), samples, samples + frames * static_cast<std::size_t>(settings_.channels));
    return encodePending(false, out);
}

std::expected<void, std::string> AudioEncoder::flush(std::vector<PacketPtr>& out) {
    // The remainder has to go in before the null frame, after which the codec refuses input.
    if (auto r = encodePending(true, out); !r) return r;
    if (const int r = avcodec_send_frame(context_.get(), nullptr); r < 0 && r != AVERROR_EOF) return failure("encoding failed", r);
    return drain(out);
}

// Sends pending_ to the codec a frame at a time; a remainder shorter than a frame waits for more
// sound unless includeShortFrame is set. With stereo and frames of 1024, 2500 pending samples per
// channel are 5000 floats: two frames take 4096, and 904 floats (452 per channel) stay.
std::expected<void, std::string> AudioEncoder::encodePending(bool includeShortFrame, std::vector<PacketPtr>& out) {
    const auto channels = static_cast<std::size_t>(settings_.channels);
    std::size_t offset = 0;
    const bool shortFrameAllowed =
        (context_->codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME)) != 0;
    while (pending_.size() - offset >= frameSize_ * channels || (includeShortFrame && pending_.size() > offset)) {
        std::size_t count = std::min<std::size_t>(frameSize_, (pending_.size() - offset) / channels);
        // Fewer floats than channels make no whole sample; without this exit a flush would loop on
        // them forever.
        if (count == 0) break;
        // Encoders that take only whole frames get the short last frame padded with silence.
        const int frameSamples =
            (count < static_cast<std::size_t>(frameSize_) && !shortFrameAllowed) ? frameSize_ : static_cast<int>(count);
        std::vector<float> padded;
        const float* source = pending_.data() + offset;
        if (frameSamples > static_cast<int>(count)) {
            padded.assign(static_cast<std::size_t>(frameSamples) * channels, 0.0f);
            std::copy(source, source + count * channels, padded.begin());
            source = padded.data();
        }
        // A new frame each round, since the codec may keep a reference to the one it was sent.
        FramePtr frame = makeFrame();
        frame->nb_samples = frameSamples;
        frame->format = context_->sample_fmt;
        frame->sample_rate = context_->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &context_->ch_layout);
        if (const int r = av_frame_get_buffer(frame.get(), 0); r < 0) return failure("out of memory", r);
        const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(source)};
        if (const int r = swr_convert(converter_.get(), frame->data, frameSamples, in, frameSamples); r < 0)
            return failure("cannot convert the audio samples", r);
        frame->pts = nextPts_;
        // Advances by the real samples, not the padding: 452 samples padded to 1024 add 452.
        nextPts_ += static_cast<std::int64_t>(count);
        offset += count * channels;
        if (const int r = avcodec_send_frame(context_.get(), frame.get()); r < 0) return failure("encoding failed", r);
        if (auto drained = drain(out); !drained) return drained;
    }
    // What was sent is removed once, after the loop, so the remainder is moved down a single time.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
    return {};
}

std::expected<void, std::string> AudioEncoder::drain(std::vector<PacketPtr>& out) {
    return receivePackets(context_.get(), out);
}

} // namespace media::ffmpeg
