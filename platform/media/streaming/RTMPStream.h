#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/MediaSettings.h"
#include "platform/media/streaming/MediaMixer.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/media/streaming/StreamingError.h"

namespace core {
class DispatchQueue;
}

namespace media {

// A stream on an RTMP connection. Added to a mixer as an output, it encodes what the mixer
// captures (H.264 and AAC by the settings below) and sends it while published. Operations run in
// order on a queue of the stream's own and complete once, on the main queue; encoding and sending
// run on another queue, dropping pictures and sound when the encoder or the network falls behind,
// and pictures that come too late for the sound already sent. Every drop counts in the statistics,
// and a publication that keeps dropping is told to the owner as falling behind. Publishing that
// stops on its own (the connection was lost or closed, sending or encoding failed) leaves the
// stream Initialized and is told to the owner. The published name is never written to the log.
class RTMPStream : public MixerOutput, public std::enable_shared_from_this<RTMPStream> {
public:
    enum class ReadyState { Initialized, Publishing, Closed };

    struct Statistics {
        std::uint64_t videoFramesSent = 0;
        std::uint64_t audioFramesSent = 0;
        std::uint64_t bytesSent = 0;
        // Pictures and sound never sent: more were waiting for the encoder than it is given, or
        // they came later than newer ones of the other track that had gone out.
        std::uint64_t videoFramesDropped = 0;
        std::uint64_t audioFramesDropped = 0;
    };

    // A publication falls behind once it has gone on dropping (drops no more than a second apart)
    // for this long, and has caught up once it has dropped nothing for as long, in the capture
    // time of the pictures and sound.
    static constexpr double fallingBehindSeconds = 3;

    // Encoding and sending run on `encodingQueue` (a serial queue) when one is given, else on one
    // of the stream's own.
    static std::shared_ptr<RTMPStream> make(std::shared_ptr<RTMPConnection> connection,
                                            std::shared_ptr<core::DispatchQueue> encodingQueue = nullptr);
    ~RTMPStream() override;

    using StoppedHandler = std::function<void(const StreamingError& error)>;
    using FallingBehindHandler = std::function<void(bool behind)>;

    // Publishes under `name` as a live stream once the server has confirmed it; none unpublishes
    // (which fails with the reason when publishing had already stopped on its own).
    void publish(std::optional<std::string> name, StreamingCompletion completion);
    // Unpublishes if needed; the stream takes no further operations.
    void close(StreamingCompletion completion);

    // Told once per publication, on the main queue, when publishing stops without unpublish or
    // close; readyState() is Initialized by then.
    void setPublishingStoppedHandler(StoppedHandler handler);
    // Told on the main queue when the publication starts falling behind (true) and when it has
    // caught up (false); a new publication starts caught up.
    void setFallingBehindHandler(FallingBehindHandler handler);
    bool isFallingBehind() const;

    ReadyState readyState() const;
    Statistics statistics() const;
    // Applied at the next publish.
    VideoSettings videoSettings() const;
    void setVideoSettings(VideoSettings settings);
    AudioSettings audioSettings() const;
    void setAudioSettings(AudioSettings settings);

    void mixerDidOutput(const VideoFramePtr& frame) override;
    void mixerDidOutput(const AudioBuffer& buffer) override;
    void mixerInputsChanged(bool hasVideo, bool hasAudio) override;

    struct Impl;

private:
    RTMPStream() = default;
    std::shared_ptr<Impl> impl_;
};

} // namespace media
