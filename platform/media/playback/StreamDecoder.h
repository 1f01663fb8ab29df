#pragma once

// Internal to platform/media: the decoder of one stream of a pipeline's input, pictures or sound.
// Its setup (which stream, how many threads) is open(); what it decodes goes to a Sink, placed on
// the playback timeline: pictures as the decoder gives them, sound resampled to the pipeline's
// rate and layout a slice at a time. After a seek or an opening again, what ends before the time
// decoding resumes at is dropped; the last picture dropped so is shown after a seek to the very
// end, where there is no picture after it.
//
// The worker's alone.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/DecodedAudio.h"

struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVRational;
struct AVStream;

namespace media::detail {

class StreamDecoder {
public:
    // Where decoded media goes.
    class Sink {
    public:
        // A picture at `time` lasting `duration`: the decoder's frame, valid during the call.
        virtual void picture(const AVFrame& frame, double time, double duration) = 0;
        virtual void sound(DecodedAudio chunk) = 0;

    protected:
        ~Sink() = default;
    };

    // A decoder for the best stream of pictures, or of sound, in `format`; none when it has none
    // or it cannot be decoded (sound at an absurd rate or with too many channels is not played).
    static std::unique_ptr<StreamDecoder> openVideo(AVFormatContext& format);
    static std::unique_ptr<StreamDecoder> openSound(AVFormatContext& format);
    // `format` holds pictures (a video stream other than a cover picture), whether or not they can
    // be decoded.
    static bool holdsPictures(const AVFormatContext& format);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // The clockwise turn (0, 90, 180 or 270 degrees) that shows a decoded picture upright, as its
    // display matrix says (a phone records its pictures as its camera lies, and says how to turn
    // them): the decoder's pictures carry their stream's matrix where they have none of their own.
    static int uprightTurn(const AVFrame& frame);

    bool isVideo() const { return video_; }
    int streamIndex() const { return streamIndex_; }
    const AVStream& stream() const { return *stream_; }
    AVRational timeBase() const;
    // Where the stream starts, in seconds; none where unknown.
    std::optional<double> startTime() const;
    // A picture's length where a packet or frame gives none.
    double frameDuration() const { return frameDuration_; }
    int width() const;
    int height() const;

    // Decodes `packet` (null: what the decoder still holds, at the end of the input). Time stamps
    // are placed on the playback timeline by taking `origin` (seconds) from them.
    void decode(const AVPacket* packet, double origin, Sink& sink);

    // Frames that end before `time` are dropped (the first ones of an input opened again, sound
    // that overlaps what is queued).
    void skipUntil(double time) { skipBefore_ = time; }
    // Where the next frame follows when it carries no time stamp.
    void continueAt(double time) { nextTime_ = time; }
    // A seek to `time`: what the decoder holds goes, and decoding starts again there; the last
    // picture dropped before it is kept for showHeldPicture.
    void startOver(double time);
    // At the end of the input: the picture held since a seek to its very end, where nothing came
    // after it.
    void showHeldPicture(Sink& sink);

private:
    struct Resampler;
    StreamDecoder();
    static std::unique_ptr<StreamDecoder> open(AVFormatContext& format, bool video);
    void resample(const AVFrame& frame, double time, Sink& sink);
    // Gives a picture the turn that shows it upright, as said last (displayMatrix_), unless it says.
    void carryTurn(AVFrame& frame);
    void cutAndQueue(DecodedAudio chunk, Sink& sink);

    using DisplayMatrix = std::array<std::int32_t, 9>;

    bool video_ = false;
    int streamIndex_ = -1;
    // How its pictures are turned for display, as its stream or the last picture that said so says.
    std::optional<DisplayMatrix> displayMatrix_;
    AVStream* stream_ = nullptr;
    ffmpeg::CodecContextPtr context_;
    ffmpeg::FramePtr frame_ = ffmpeg::makeFrame();
    std::unique_ptr<Resampler> resampler_; // sound: to the pipeline's rate and layout
    double frameDuration_ = 1.0 / 30;
    double nextTime_ = 0; // where the next frame follows when it carries no time stamp
    // After a seek or a new opening: frames that end before this are dropped.
    std::optional<double> skipBefore_;
    // The last picture dropped that way, with its time and length: a seek to the very end shows it.
    // Not after a new opening, which resumes after a picture queued already.
    ffmpeg::FramePtr held_ = ffmpeg::makeFrame();
    bool showHeld_ = false;
    double heldTime_ = 0;
    double heldDuration_ = 0;
};

} // namespace media::detail
