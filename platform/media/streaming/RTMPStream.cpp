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
#include "platform/media/streaming/RTMPStatus.h"

namespace media {

using rtmp::AMFValue;

namespace {

// Pictures and sound waiting to be encoded before new ones are dropped.
constexpr int maximumPendingVideo = 60;
constexpr int maximumPendingAudio = 250;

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
    std::optional<double> base; // capture time of the stream's time 0
    std::optional<std::int64_t> audioOffset; // in samples, from time 0 to the first sound sent
    std::vector<float> samples;

    StreamingResult publish(const std::string& publishName);
    StreamingResult unpublish();
    void resetMedia();
    StreamingResult sendTags();
    void encode(const VideoFrame& frame);
    void encode(const AudioBuffer& buffer);
    // From any thread: sending stops at once, and the publication ends on the operations queue.
    void publishingFailed(const StreamingError& why);
    void encodingFailed(const std::string& why);
    // Operations queue: ends a publication that stopped on its own and tells the owner.
    void endFailedPublication();
    void stopPublication();
};

StreamingResult RTMPStream::Impl::publish(const std::string& publishName) {
    {
        std::lock_guard lock(mutex);
        if (state != ReadyState::Initialized) return std::unexpected(StreamingError::make(StreamingError::Code::InvalidState));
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
    auto newWriter = rtmp::FLVTagWriter::make(newVideo ? newVideo->context() : nullptr, newAudio ? newAudio->context() : nullptr);
    if (!newWriter) return std::unexpected(StreamingError::make(StreamingError::Code::EncoderFailed, newWriter.error()));

    (void)link->notify("releaseStream", {AMFValue::makeString(publishName)}, 0);
    (void)link->notify("FCPublish", {AMFValue::makeString(publishName)}, 0);
    auto created = link->call("createStream", {}, 0, std::nullopt);
    if (!created) return std::unexpected(created.error());
    if ((*created)[0].string != "_result" || created->size() < 4 || (*created)[3].type != AMFValue::Type::Number)
        return std::unexpected(StreamingError::make(StreamingError::Code::PublishFailed, "createStream"));
    const auto id = static_cast<std::uint32_t>((*created)[3].number);
    if (auto sent = link->notify("publish", {AMFValue::makeString(publishName), AMFValue::makeString("live")}, id); !sent)
        return sent;
    auto status = link->waitForStatus(id);
    if (!status) return std::unexpected(status.error());
    const std::string code = status->stringProperty("code");
    if (code != "NetStream.Publish.Start") {
        // The key is never shown, even when the server puts it in its answer.
        const std::string shown = rtmp::shownStatusCode(code, publishName);
        core::log("[RTMP] the server refused to publish: " + shown);
        (void)link->notify("deleteStream", {AMFValue::makeNumber(id)}, 0);
        return std::unexpected(StreamingError::make(StreamingError::Code::PublishFailed, shown));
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
    });
    // The metadata and the decoders' configurations go first.
    if (auto sent = sendTags(); !sent) return sent;
    {
        std::lock_guard lock(mutex);
        state = ReadyState::Publishing;
        failure.reset();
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
    core::log("[RTMP] publishing on " + link->endpoint + " stopped: " + why.description);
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
    std::vector<ffmpeg::PacketPtr> packets;
    if (auto r = videoEncoder->encode(frame, frame.time() - *base, packets); !r) return encodingFailed(r.error());
    for (auto& packet : packets)
        if (auto r = writer->write(packet.get(), true); !r) return encodingFailed(r.error());
    if (auto r = sendTags(); !r) publishingFailed(r.error());
}

void RTMPStream::Impl::encode(const AudioBuffer& buffer) {
    if (!publishing || !audioEncoder) return;
    if (!base) base = buffer.time;
    if (buffer.time + buffer.duration() <= *base) return;
    const int rate = audioEncoder->settings().sampleRate;
    if (!audioOffset) audioOffset = std::max<std::int64_t>(0, std::llround((buffer.time - *base) * rate));
    samples.clear();
    converter->convert(buffer, samples);
    std::vector<ffmpeg::PacketPtr> packets;
    if (auto r = audioEncoder->encode(samples.data(), samples.size() / static_cast<std::size_t>(audioEncoder->settings().channels), packets); !r)
        return encodingFailed(r.error());
    for (auto& packet : packets) {
        packet->pts += *audioOffset;
        packet->dts += *audioOffset;
        if (auto r = writer->write(packet.get(), false); !r) return encodingFailed(r.error());
    }
    if (auto r = sendTags(); !r) publishingFailed(r.error());
}

void RTMPStream::Impl::encodingFailed(const std::string& why) {
    publishingFailed(StreamingError::make(StreamingError::Code::EncoderFailed, why));
}

// ---- The stream --------------------------------------------------------------------------------------

std::shared_ptr<RTMPStream> RTMPStream::make(std::shared_ptr<RTMPConnection> connection) {
    std::shared_ptr<RTMPStream> stream(new RTMPStream);
    stream->impl_ = std::make_shared<Impl>();
    stream->impl_->link = connection->impl_;
    stream->impl_->connection = std::move(connection);
    return stream;
}

RTMPStream::~RTMPStream() {
    auto impl = impl_;
    {
        std::lock_guard lock(impl->mutex);
        impl->stoppedHandler = nullptr; // no one is left to tell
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
    if (impl->pendingVideo.load() >= maximumPendingVideo) {
        std::lock_guard lock(impl->mutex);
        ++impl->statistics.videoFramesDropped;
        return;
    }
    ++impl->pendingVideo;
    impl->media->async([impl, frame] {
        impl->encode(*frame);
        --impl->pendingVideo;
    });
}

void RTMPStream::mixerDidOutput(const AudioBuffer& buffer) {
    auto impl = impl_;
    if (!impl->publishing || impl->pendingAudio.load() >= maximumPendingAudio) return;
    ++impl->pendingAudio;
    impl->media->async([impl, buffer] {
        impl->encode(buffer);
        --impl->pendingAudio;
    });
}

} // namespace media
