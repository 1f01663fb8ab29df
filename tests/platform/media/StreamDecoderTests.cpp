// One stream's decoder on its own, fed raw pictures and PCM sound (codecs whose packets a test can
// write): what it drops after a seek or an opening again, the last picture it shows after a seek
// to the very end, sound resampled a slice at a time and cut where decoding resumes, and sound it
// refuses to play.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/StreamDecoder.h"

namespace streamdecoder {

using media::detail::DecodedAudio;
using media::detail::StreamDecoder;

constexpr AVRational base{1, 90000};
constexpr double frame = 0.125;

// An input of one stream, as a demuxer would describe it.
class Input {
public:
    Input() : format_(avformat_alloc_context()) { stream_ = avformat_new_stream(format_, nullptr); }
    ~Input() { avformat_free_context(format_); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    AVFormatContext& format() { return *format_; }
    AVStream& stream() { return *stream_; }

private:
    AVFormatContext* format_;
    AVStream* stream_;
};

// Raw 4:2:0 pictures of 16 x 16, eight a second.
void describePictures(Input& input) {
    AVCodecParameters& parameters = *input.stream().codecpar;
    parameters.codec_type = AVMEDIA_TYPE_VIDEO;
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.format = AV_PIX_FMT_YUV420P;
    parameters.width = 16;
    parameters.height = 16;
    input.stream().time_base = base;
    input.stream().avg_frame_rate = {8, 1};
}

// Signed 16-bit sound at `rate` with `channels` channels.
void describeSound(Input& input, int rate, int channels = 1) {
    AVCodecParameters& parameters = *input.stream().codecpar;
    parameters.codec_type = AVMEDIA_TYPE_AUDIO;
    parameters.codec_id = AV_CODEC_ID_PCM_S16LE;
    parameters.format = AV_SAMPLE_FMT_S16;
    parameters.sample_rate = rate;
    av_channel_layout_default(&parameters.ch_layout, channels);
    input.stream().time_base = {1, rate};
}

// A raw picture at `seconds` (none: without a time stamp).
media::ffmpeg::PacketPtr picturePacket(std::optional<double> seconds) {
    auto packet = media::ffmpeg::makePacket();
    EXPECT_GE(av_new_packet(packet.get(), 16 * 16 * 3 / 2), 0);
    std::memset(packet->data, 128, static_cast<std::size_t>(packet->size));
    if (seconds) packet->pts = packet->dts = std::llround(*seconds * base.den);
    packet->duration = std::llround(frame * base.den);
    return packet;
}

// `samples` mono samples of a constant level at `seconds`, at `rate`.
media::ffmpeg::PacketPtr soundPacket(double seconds, int rate, int samples) {
    auto packet = media::ffmpeg::makePacket();
    EXPECT_GE(av_new_packet(packet.get(), samples * 2), 0);
    auto* level = reinterpret_cast<std::int16_t*>(packet->data);
    for (int i = 0; i < samples; ++i) level[i] = 8000;
    packet->pts = packet->dts = std::llround(seconds * rate);
    return packet;
}

// What the decoder hands on.
class Recorder final : public StreamDecoder::Sink {
public:
    std::vector<std::pair<double, double>> pictures; // time, duration
    std::vector<DecodedAudio> sounds;

    void picture(const AVFrame& decoded, double time, double duration) override {
        EXPECT_EQ(decoded.width, 16);
        pictures.emplace_back(time, duration);
    }
    void sound(DecodedAudio chunk) override { sounds.push_back(std::move(chunk)); }
    std::vector<double> pictureTimes() const {
        std::vector<double> times;
        for (const auto& [time, duration] : pictures) times.push_back(time);
        return times;
    }
};

// Twelve pictures, 0 to 1.375 s, decoded to the end of the input.
void decodeTwelve(StreamDecoder& decoder, Recorder& recorder, double origin = 0) {
    for (int n = 0; n < 12; ++n) decoder.decode(picturePacket(n * frame).get(), origin, recorder);
    decoder.decode(nullptr, origin, recorder);
}

TEST(StreamDecoderTest, PicturesBeforeWhereDecodingResumesAreDroppedAndASeekToTheEndShowsTheLast) {
    struct Case {
        const char* name;
        double seekTo;             // a seek (startOver)
        bool openedAgain;          // or an opening again at that time (skipUntil)
        std::vector<double> shown; // what the sink gets, the held picture included
    } cases[] = {
        {"a seek into the middle", 1.0, false, {1.0, 1.125, 1.25, 1.375}},
        {"a seek to the very end", 1.5, false, {1.375}},
        {"a seek past the end", 9, false, {1.375}},
        // Opened again where the queues end: the picture that ended there was queued already.
        {"opened again at the end", 1.5, true, {}},
        {"opened again in the middle", 1.0, true, {1.0, 1.125, 1.25, 1.375}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        describePictures(input);
        auto decoder = StreamDecoder::openVideo(input.format());
        ASSERT_TRUE(decoder);
        EXPECT_DOUBLE_EQ(decoder->frameDuration(), frame);
        if (c.openedAgain) decoder->skipUntil(c.seekTo);
        else decoder->startOver(c.seekTo);
        Recorder recorder;
        decodeTwelve(*decoder, recorder);
        decoder->showHeldPicture(recorder);
        EXPECT_EQ(recorder.pictureTimes(), c.shown);
        for (const auto& [time, duration] : recorder.pictures) EXPECT_DOUBLE_EQ(duration, frame);
    }
}

TEST(StreamDecoderTest, PicturesArePlacedByTheOriginOrFollowOnWithoutTimeStamps) {
    Input input;
    describePictures(input);
    input.stream().start_time = 2 * base.den;
    auto decoder = StreamDecoder::openVideo(input.format());
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->startTime(), 2.0);
    Recorder recorder;
    decoder->decode(picturePacket(2.5).get(), 2, recorder);
    decoder->continueAt(7);
    decoder->decode(picturePacket(std::nullopt).get(), 2, recorder);
    decoder->decode(picturePacket(std::nullopt).get(), 2, recorder);
    EXPECT_EQ(recorder.pictureTimes(), (std::vector<double>{0.5, 7, 7.125}));
    EXPECT_FALSE(StreamDecoder::openSound(input.format())) << "a stream of pictures has no sound";
}

TEST(StreamDecoderTest, SoundIsResampledASliceAtATimeAndCutWhereDecodingResumes) {
    // 10000 samples at 44.1 kHz from 2 s: slices of 4096 samples, each a chunk that follows on
    // from the one before, two equal channels at 48 kHz. Decoding resumes at 2.05 s.
    constexpr int rate = 44100, samples = 10000;
    Input input;
    describeSound(input, rate);
    auto decoder = StreamDecoder::openSound(input.format());
    ASSERT_TRUE(decoder);
    EXPECT_FALSE(StreamDecoder::openVideo(input.format()));
    decoder->skipUntil(2.05);
    Recorder recorder;
    decoder->decode(soundPacket(2, rate, samples).get(), 0, recorder);
    ASSERT_EQ(recorder.sounds.size(), 3u);
    EXPECT_DOUBLE_EQ(recorder.sounds.front().time, 2.05);
    double total = 0;
    for (std::size_t i = 0; i < recorder.sounds.size(); ++i) {
        const DecodedAudio& chunk = recorder.sounds[i];
        SCOPED_TRACE(i);
        if (i > 0) {
            const DecodedAudio& before = recorder.sounds[i - 1];
            EXPECT_NEAR(chunk.time, before.time + before.duration(), 1e-9);
        }
        EXPECT_LE(chunk.samples.size() / DecodedAudio::channels, 4096u * DecodedAudio::sampleRate / rate + 64);
        for (std::size_t s = 0; s + 1 < chunk.samples.size(); s += DecodedAudio::channels)
            ASSERT_FLOAT_EQ(chunk.samples[s], chunk.samples[s + 1]);
        total += chunk.duration();
    }
    // What the resampler holds back at the end is its own; what came out ends where it should.
    EXPECT_NEAR(recorder.sounds.front().time + total, 2.0 + double(samples) / rate, 0.01);
}

TEST(StreamDecoderTest, SoundOutsideWhatIsPlayedIsRefused) {
    struct Case {
        int rate, channels;
        bool played;
    } cases[] = {{44100, 2, true}, {8000, 1, true}, {4000, 1, false}, {48000, 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        Input input;
        describeSound(input, c.rate, c.channels);
        EXPECT_EQ(StreamDecoder::openSound(input.format()) != nullptr, c.played);
    }
}

} // namespace streamdecoder
