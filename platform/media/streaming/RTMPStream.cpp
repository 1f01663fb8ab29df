#include "platform/media/streaming/RTMPStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/media/codec/AudioConverter.h"
#include "platform/media/codec/Encoders.h"
#include "platform/media/streaming/FLVTagWriter.h"
#include "platform/media/streaming/RTMPConnectionImpl.h"
#include "platform/media/streaming/RTMPCommandInbox.h"
#include "platform/media/streaming/RTMPStatus.h"

namespace media {

using rtmp::AMFValue;

namespace {

// Pictures and sound waiting to be encoded before new ones are dropped.
constexpr int maximumPendingVideo = 60;
constexpr int maximumPendingAudio = 250;
// Drops further apart than this are not one run of drops.
constexpr double dropGapSeconds = 1;
// Sound that resumes this much later than the sound before it ended (some was dropped, or the
// microphone stalled) is sent at its own time rather than straight after what came before.
constexpr double soundGapSeconds = 0.25;

} // namespace

struct RTMPStream::Impl : std::enable_shared_from_this<RTMPStream::Impl> {
    std::shared_ptr<RTMPConnection> connection;
    std::shared_ptr<RTMPConnection::Impl> link;
    std::shared_ptr<core::DispatchQueue> operations = core::DispatchQueue::makeSerial("media.rtmp.stream");
    std::shared_ptr<core::DispatchQueue> media = core::DispatchQueue::makeSerial("media.rtmp.encoder");

    mutable std::mutex mutex;
    ReadyState state = ReadyState::Initialized;
    VideoSettings videoSettings;
    AudioSettings audioSettings;
    bool inputVideo = false;
    bool inputAudio = false;
    Statistics statistics;
    StoppedHandler stoppedHandler;
    FallingBehindHandler fallingBehindHandler;
    // The run of drops under way, in capture time, and whether it has lasted long enough for the
    // publication to count as falling behind; per track (pictures, sound) the run's last drop and
    // the newest media taken in.
    std::optional<double> dropRunStart;
    double lastDrop = 0;
    std::optional<double> lastDropOf[2];
    double lastTakenOf[2] = {0, 0};
    bool behind = false;
    // Why the publication stopped on its own, until it has been ended and answered.
    std::optional<StreamingError> failure;
    std::uint64_t lossListener = 0;

    // The published stream; written by the operations queue while the media queue is idle.
    std::string name;
    std::uint32_t streamId = 0;
    std::atomic<bool> publishing{false};
    std::atomic<int> pendingVideo{0};
    std::atomic<int> pendingAudio{0};

    // Media queue only.
    std::unique_ptr<ffmpeg::VideoEncoder> videoEncoder;
    std::unique_ptr<ffmpeg::AudioEncoder> audioEncoder;
    std::unique_ptr<ffmpeg::AudioConverter> converter;
    std::unique_ptr<rtmp::FLVTagWriter> writer;
    std::optional<double> base;              // capture time of the stream's time 0
    std::optional<std::int64_t> audioOffset; // in samples, from time 0 to the first sound sent
    double soundTakenUntil = 0;              // the capture time where the last sound taken ends
    std::vector<float> samples;
    std::uint64_t lateVideoCounted = 0; // the writer's late drops already in the statistics
    std::uint64_t lateAudioCounted = 0;

    StreamingResult publish(const std::string& publishName);
    StreamingResult unpublish();
    void resetMedia();
    StreamingResult sendTags();
    void encode(const VideoFrame& frame);
    void encode(const AudioBuffer& buffer);
    // From any thread: sending stops at once, and the publication ends on the operations queue.
    void publishingFailed(const StreamingError& why);
    void encodingFailed(const std::string& why);
    // From any thread: pictures or sound captured at `at` dropped, counted and followed for
    // falling behind. Runs of drops are measured in capture time, which is the same whenever the
    // encoder gets to the media.
    void noteDropped(bool video, std::uint64_t count, double at);
    // From any thread, with media captured at `at` taken in: a run of drops long over means
    // caught up.
    void noteTakenIn(bool video, double at);
    // Media queue: counts what the writer dropped as late since last asked, with the media
    // captured at `at` just written.
    void countLateDrops(double at);
    void tellFallingBehind(bool nowBehind);
    // Operations queue: ends a publication that stopped on its own and tells the owner.
    void endFailedPublication();
    void stopPublication();
};

StreamingResult RTMPStream::Impl::publish(const std::string& publishName) {
    {
        std::lock_guard lock(mutex);
        if (state != ReadyState::Initialized)
            return std::unexpected(StreamingError::make(StreamingError::Code::InvalidState));
    }
    if (!link->isConnected()) return std::unexpected(StreamingError::make(StreamingError::Code::NotConnected));
    VideoSettings video;
    AudioSettings audio;
    bool withVideo, withAudio;
    {
        std::lock_guard lock(mutex);
        video = videoSettings;
        audio = audioSettings;
        // The inputs the mixer has; with none attached yet, both.
        withVideo = inputVideo || !inputAudio;
        withAudio = inputAudio || !inputVideo;
    }
    audio.format = AudioFormat::AAC;

    // The encoders first: a setting they cannot take fails before the server hears of the stream.
    std::unique_ptr<ffmpeg::VideoEncoder> newVideo;
    std::unique_ptr<ffmpeg::AudioEncoder> newAudio;
    if (withVideo) {
        auto made = ffmpeg::VideoEncoder::make(video, true);
        if (!made) return std::unexpected(StreamingError::make(StreamingError::Code::EncoderFailed, made.error()));
        newVideo = std::move(*made);
    }
    if (withAudio) {
        auto made = ffmpeg::AudioEncoder::make(audio, true);
        if (!made) return std::unexpected(StreamingError::make(StreamingError::Code::EncoderFailed, made.error()));
        newAudio = std::move(*made);
    }
    auto newWriter =
        rtmp::FLVTagWriter::make(newVideo ? newVideo->context() : nullptr, newAudio ? newAudio->context() : nullptr);
    if (!newWriter)
        return std::unexpected(StreamingError::make(StreamingError::Code::EncoderFailed, newWriter.error()));

    (void)link->notify("releaseStream", {AMFValue::makeString(publishName)}, 0);
    (void)link->notify("FCPublish", {AMFValue::makeString(publishName)}, 0);
    auto reply = link->call("createStream", {}, 0, std::nullopt);
    if (!reply) return std::unexpected(reply.error());
    const std::optional<std::uint32_t> created = rtmp::createdStreamId(*reply);
    if (!created) return std::unexpected(StreamingError::make(StreamingError::Code::PublishFailed, "createStream"));
    const std::uint32_t id = *created;
    if (auto sent = link->notify("publish", {AMFValue::makeString(publishName), AMFValue::makeString("live")}, id);
        !sent)
        return sent;
    auto status = link->waitForStatus(id);
    if (!status) return std::unexpected(status.error());
    const std::string code = status->stringProperty("code");
    if (code != "NetStream.Publish.Start") {
        // The key is never shown, even when the server puts it in its answer.
        const std::string shown = rtmp::shownStatusCode(code, publishName);
        core::log("[RTMP] the server refused to publish: " + shown);
        (void)link->notify("deleteStream", {AMFValue::makeNumber(id)}, 0);
        return std::unexpected(StreamingError::withStatus(StreamingError::Code::PublishFailed,
                                                          rtmp::statusReasonForUser(code), shown));
    }

    media->sync([&] {
        name = publishName;
        streamId = id;
        videoEncoder = std::move(newVideo);
        audioEncoder = std::move(newAudio);
        writer = std::move(*newWriter);
        converter = std::make_unique<ffmpeg::AudioConverter>(audio.sampleRate, audio.channels);
        base.reset();
        audioOffset.reset();
        samples.clear();
        lateVideoCounted = lateAudioCounted = 0;
    });
    // The metadata and the decoders' configurations go first.
    if (auto sent = sendTags(); !sent) return sent;
    {
        std::lock_guard lock(mutex);
        state = ReadyState::Publishing;
        failure.reset();
        dropRunStart.reset();
        lastDropOf[0].reset();
        lastDropOf[1].reset();
        behind = false;
    }
    std::weak_ptr<Impl> weakSelf = weak_from_this();
    lossListener = link->addLossListener([weakSelf](const StreamingError& why) {
        if (auto self = weakSelf.lock()) self->publishingFailed(why);
    });
    publishing = true;
    core::log("[RTMP] publishing on " + link->endpoint);
    return {};
}

StreamingResult RTMPStream::Impl::unpublish() {
    bool failed;
    {
        std::lock_guard lock(mutex);
        failed = failure.has_value();
        if (state != ReadyState::Publishing && !failed) return {};
    }
    if (failed) {
        endFailedPublication();
        std::lock_guard lock(mutex);
        return std::unexpected(*std::exchange(failure, std::nullopt));
    }
    {
        std::lock_guard lock(mutex);
        state = ReadyState::Initialized;
    }
    publishing = false;
    stopPublication();
    core::log("[RTMP] stopped publishing on " + link->endpoint);
    return {};
}

void RTMPStream::Impl::stopPublication() {
    link->removeLossListener(std::exchange(lossListener, 0));
    // What is queued for encoding before this point is sent first.
    media->sync([&] {
        if (writer && writer->flush()) (void)sendTags();
    });
    if (link->isConnected()) {
        (void)link->notify("FCUnpublish", {AMFValue::makeString(name)}, streamId);
        (void)link->notify("deleteStream", {AMFValue::makeNumber(streamId)}, 0);
    }
    media->sync([&] { resetMedia(); });
}

void RTMPStream::Impl::publishingFailed(const StreamingError& why) {
    if (!publishing.exchange(false)) return;
    {
        std::lock_guard lock(mutex);
        if (!failure) failure = why;
    }
    operations->async([self = shared_from_this()] { self->endFailedPublication(); });
}

void RTMPStream::Impl::endFailedPublication() {
    StreamingError why = StreamingError::make(StreamingError::Code::ConnectionLost);
    StoppedHandler handler;
    {
        std::lock_guard lock(mutex);
        if (state != ReadyState::Publishing || !failure) return;
        state = ReadyState::Initialized;
        why = *failure;
        handler = stoppedHandler;
    }
    stopPublication();
    core::log("[RTMP] publishing on " + link->endpoint + " stopped: " + why.logText());
    if (handler) core::DispatchQueue::main().async([handler, why] { handler(why); });
}

void RTMPStream::Impl::resetMedia() {
    videoEncoder.reset();
    audioEncoder.reset();
    converter.reset();
    writer.reset();
    name.clear();
    streamId = 0;
}

StreamingResult RTMPStream::Impl::sendTags() {
    for (auto& tag : writer->takeTags()) {
        std::uint32_t chunkStream = rtmp::DataChunks;
        std::string payload;
        if (tag.type == rtmp::DataAMF0) {
            rtmp::encode(AMFValue::makeString("@setDataFrame"), payload);
            payload += tag.body;
        } else {
            chunkStream = tag.type == rtmp::Audio ? rtmp::AudioChunks : rtmp::VideoChunks;
            payload = std::move(tag.body);
        }
        if (auto sent = link->send(chunkStream, tag.type, tag.timestamp, streamId, payload); !sent) return sent;
        std::lock_guard lock(mutex);
        statistics.bytesSent += payload.size();
        // Configuration records (the first byte after the codec's) are not frames.
        const bool configuration = payload.size() > 1 && payload[1] == 0;
        if (tag.type == rtmp::Video && !configuration) ++statistics.videoFramesSent;
        if (tag.type == rtmp::Audio && !configuration) ++statistics.audioFramesSent;
    }
    return {};
}

void RTMPStream::Impl::encode(const VideoFrame& frame) {
    if (!publishing || !videoEncoder) return;
    if (!base) base = frame.time();
    if (frame.time() < *base) return;
    // A picture older than sound already sent would be dropped once encoded: it is dropped before,
    // which spares the encoder that has fallen behind.
    const double at = frame.time() - *base;
    if (writer->isLate(std::llround(at * 1000) + 1)) return noteDropped(true, 1, frame.time());
    std::vector<ffmpeg::PacketPtr> packets;
    if (auto r = videoEncoder->encode(frame, at, packets); !r) return encodingFailed(r.error());
    for (auto& packet : packets)
        if (auto r = writer->write(packet.get(), true); !r) return encodingFailed(r.error());
    countLateDrops(frame.time());
    if (auto r = sendTags(); !r) publishingFailed(r.error());
}

void RTMPStream::Impl::encode(const AudioBuffer& buffer) {
    if (!publishing || !audioEncoder) return;
    if (!base) base = buffer.time;
    if (buffer.time + buffer.duration() <= *base) return;
    const int rate = audioEncoder->settings().sampleRate;
    if (!audioOffset) {
        audioOffset = std::max<std::int64_t>(0, std::llround((buffer.time - *base) * rate));
        soundTakenUntil = buffer.time;
    }
    // The encoder counts its time in the samples it was given: after a gap, what follows is moved
    // on by the gap, so that it keeps its place beside the pictures.
    if (const double gap = buffer.time - soundTakenUntil; gap > soundGapSeconds)
        *audioOffset += std::llround(gap * rate);
    soundTakenUntil = std::max(soundTakenUntil, buffer.time + buffer.duration());
    samples.clear();
    converter->convert(buffer, samples);
    std::vector<ffmpeg::PacketPtr> packets;
    if (auto r = audioEncoder->encode(
            samples.data(), samples.size() / static_cast<std::size_t>(audioEncoder->settings().channels), packets);
        !r)
        return encodingFailed(r.error());
    for (auto& packet : packets) {
        packet->pts += *audioOffset;
        packet->dts += *audioOffset;
        if (auto r = writer->write(packet.get(), false); !r) return encodingFailed(r.error());
    }
    countLateDrops(buffer.time);
    if (auto r = sendTags(); !r) publishingFailed(r.error());
}

void RTMPStream::Impl::encodingFailed(const std::string& why) {
    publishingFailed(StreamingError::make(StreamingError::Code::EncoderFailed, why));
}

void RTMPStream::Impl::countLateDrops(double at) {
    const std::uint64_t video = writer->droppedLatePackets(true), audio = writer->droppedLatePackets(false);
    noteDropped(true, video - std::exchange(lateVideoCounted, video), at);
    noteDropped(false, audio - std::exchange(lateAudioCounted, audio), at);
}

void RTMPStream::Impl::noteDropped(bool video, std::uint64_t count, double at) {
    if (count == 0) return;
    bool startsFallingBehind = false;
    {
        std::lock_guard lock(mutex);
        (video ? statistics.videoFramesDropped : statistics.audioFramesDropped) += count;
        // Pictures that lag behind the sound carry older times: a run takes in drops on either side.
        if (!dropRunStart || at - lastDrop > dropGapSeconds) {
            dropRunStart = at;
            lastDrop = at;
            lastDropOf[0].reset();
            lastDropOf[1].reset();
        }
        dropRunStart = std::min(*dropRunStart, at);
        lastDrop = std::max(lastDrop, at);
        auto& track = lastDropOf[video ? 0 : 1];
        track = std::max(track.value_or(at), at);
        startsFallingBehind = !behind && lastDrop - *dropRunStart >= fallingBehindSeconds;
        if (startsFallingBehind) behind = true;
    }
    if (startsFallingBehind) tellFallingBehind(true);
}

void RTMPStream::Impl::noteTakenIn(bool video, double at) {
    {
        std::lock_guard lock(mutex);
        double& taken = lastTakenOf[video ? 0 : 1];
        taken = std::max(taken, at);
        if (!behind) return;
        // Caught up once each track that dropped has taken in as long again without a drop (a
        // camera that lags far behind the sound drops every picture, however well the sound goes).
        for (int track = 0; track < 2; ++track)
            if (lastDropOf[track] && lastTakenOf[track] - *lastDropOf[track] < fallingBehindSeconds) return;
        behind = false;
        dropRunStart.reset();
    }
    tellFallingBehind(false);
}

void RTMPStream::Impl::tellFallingBehind(bool nowBehind) {
    FallingBehindHandler handler;
    Statistics counted;
    {
        std::lock_guard lock(mutex);
        handler = fallingBehindHandler;
        counted = statistics;
    }
    core::log("[RTMP] publishing on " + link->endpoint + (nowBehind ? " is falling behind: " : " has caught up: ") +
              std::to_string(counted.videoFramesDropped) + " pictures and " +
              std::to_string(counted.audioFramesDropped) + " sound frames dropped so far");
    if (handler) core::DispatchQueue::main().async([handler, nowBehind] { handler(nowBehind); });
}

// ---- The stream --------------------------------------------------------------------------------------

std::shared_ptr<RTMPStream> RTMPStream::make(std::shared_ptr<RTMPConnection> connection,
                                             std::shared_ptr<core::DispatchQueue> encodingQueue) {
    std::shared_ptr<RTMPStream> stream(new RTMPStream);
    stream->impl_ = std::make_shared<Impl>();
    if (encodingQueue) stream->impl_->media = std::move(encodingQueue);
    stream->impl_->link = connection->impl_;
    stream->impl_->connection = std::move(connection);
    return stream;
}

RTMPStream::~RTMPStream() {
    auto impl = impl_;
    {
        std::lock_guard lock(impl->mutex);
        impl->stoppedHandler = nullptr; // no one is left to tell
        impl->fallingBehindHandler = nullptr;
    }
    impl->publishing = false;
    impl->operations->async([impl] { (void)impl->unpublish(); });
}

void RTMPStream::publish(std::optional<std::string> name, StreamingCompletion completion) {
    auto impl = impl_;
    impl->operations->async([impl, name = std::move(name), completion = std::move(completion)] {
        if (!name) {
            completeOnMain(completion, impl->unpublish());
            return;
        }
        completeOnMain(completion, impl->publish(*name));
    });
}

void RTMPStream::close(StreamingCompletion completion) {
    auto impl = impl_;
    impl->operations->async([impl, completion = std::move(completion)] {
        (void)impl->unpublish();
        {
            std::lock_guard lock(impl->mutex);
            impl->state = ReadyState::Closed;
        }
        completeOnMain(completion, {});
    });
}

void RTMPStream::setPublishingStoppedHandler(StoppedHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->stoppedHandler = std::move(handler);
}

void RTMPStream::setFallingBehindHandler(FallingBehindHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallingBehindHandler = std::move(handler);
}

bool RTMPStream::isFallingBehind() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->behind;
}

RTMPStream::ReadyState RTMPStream::readyState() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state;
}

RTMPStream::Statistics RTMPStream::statistics() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->statistics;
}

VideoSettings RTMPStream::videoSettings() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->videoSettings;
}

void RTMPStream::setVideoSettings(VideoSettings settings) {
    std::lock_guard lock(impl_->mutex);
    impl_->videoSettings = settings;
}

AudioSettings RTMPStream::audioSettings() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->audioSettings;
}

void RTMPStream::setAudioSettings(AudioSettings settings) {
    std::lock_guard lock(impl_->mutex);
    impl_->audioSettings = settings;
}

void RTMPStream::mixerInputsChanged(bool hasVideo, bool hasAudio) {
    auto impl = impl_;
    {
        std::lock_guard lock(impl->mutex);
        impl->inputVideo = hasVideo;
        impl->inputAudio = hasAudio;
    }
    impl->media->async([impl, hasVideo, hasAudio] {
        if (impl->writer) impl->writer->setTracksReceiving(hasVideo, hasAudio);
    });
}

void RTMPStream::mixerDidOutput(const VideoFramePtr& frame) {
    auto impl = impl_;
    if (!impl->publishing || !frame) return;
    if (impl->pendingVideo.load() >= maximumPendingVideo) return impl->noteDropped(true, 1, frame->time());
    impl->noteTakenIn(true, frame->time());
    ++impl->pendingVideo;
    impl->media->async([impl, frame] {
        impl->encode(*frame);
        --impl->pendingVideo;
    });
}

void RTMPStream::mixerDidOutput(const AudioBuffer& buffer) {
    auto impl = impl_;
    if (!impl->publishing) return;
    if (impl->pendingAudio.load() >= maximumPendingAudio) return impl->noteDropped(false, 1, buffer.time);
    impl->noteTakenIn(false, buffer.time);
    ++impl->pendingAudio;
    impl->media->async([impl, buffer] {
        impl->encode(buffer);
        --impl->pendingAudio;
    });
}

} // namespace media
