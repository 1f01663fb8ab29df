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

struct RTMPStream::Impl {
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
    void unpublish();
    void resetMedia();
    StreamingResult sendTags();
    void encode(const VideoFrame& frame);
    void encode(const AudioBuffer& buffer);
    void stopSending(const std::string& why);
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
    }
    publishing = true;
    core::log("[RTMP] publishing on " + link->endpoint);
    return {};
}

void RTMPStream::Impl::unpublish() {
    {
        std::lock_guard lock(mutex);
        if (state != ReadyState::Publishing) return;
        state = ReadyState::Initialized;
    }
    publishing = false;
    // What is queued for encoding before this point is sent first.
    media->sync([&] {});
    (void)link->notify("FCUnpublish", {AMFValue::makeString(name)}, streamId);
    (void)link->notify("deleteStream", {AMFValue::makeNumber(streamId)}, 0);
    core::log("[RTMP] stopped publishing on " + link->endpoint);
    media->sync([&] { resetMedia(); });
}

void RTMPStream::Impl::resetMedia() {
    videoEncoder.reset();
    audioEncoder.reset();
    converter.reset();
    writer.reset();
    name.clear();
    streamId = 0;
}

void RTMPStream::Impl::stopSending(const std::string& why) {
    if (publishing.exchange(false)) core::log("[RTMP] stopped sending on " + link->endpoint + ": " + why);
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
    if (auto r = videoEncoder->encode(frame, frame.time() - *base, packets); !r) return stopSending(r.error());
    for (auto& packet : packets)
        if (auto r = writer->write(packet.get(), true); !r) return stopSending(r.error());
    if (auto r = sendTags(); !r) stopSending(r.error().description);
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
        return stopSending(r.error());
    for (auto& packet : packets) {
        packet->pts += *audioOffset;
        packet->dts += *audioOffset;
        if (auto r = writer->write(packet.get(), false); !r) return stopSending(r.error());
    }
    if (auto r = sendTags(); !r) stopSending(r.error().description);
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
    impl->publishing = false;
    impl->operations->async([impl] { impl->unpublish(); });
}

void RTMPStream::publish(std::optional<std::string> name, StreamingCompletion completion) {
    auto impl = impl_;
    impl->operations->async([impl, name = std::move(name), completion = std::move(completion)] {
        if (!name) {
            impl->unpublish();
            completeOnMain(completion, {});
            return;
        }
        completeOnMain(completion, impl->publish(*name));
    });
}

void RTMPStream::close(StreamingCompletion completion) {
    auto impl = impl_;
    impl->operations->async([impl, completion = std::move(completion)] {
        impl->unpublish();
        {
            std::lock_guard lock(impl->mutex);
            impl->state = ReadyState::Closed;
        }
        completeOnMain(completion, {});
    });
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
    std::lock_guard lock(impl_->mutex);
    impl_->inputVideo = hasVideo;
    impl_->inputAudio = hasAudio;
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
