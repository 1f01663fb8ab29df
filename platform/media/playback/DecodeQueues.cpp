#include "platform/media/playback/DecodeQueues.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

#include <algorithm>

#include "platform/media/playback/PlaybackTime.h"

namespace media::detail {

std::optional<DecodeQueues::Picture> DecodeQueues::Picture::of(const AVFrame& frame, double time) {
    if (frame.width <= 0 || frame.height <= 0) return std::nullopt;
    Picture picture;
    picture.time = time;
    picture.decoded.reset(av_frame_clone(&frame)); // shares the decoder's buffers
    if (!picture.decoded) return std::nullopt;
    for (const AVBufferRef* buffer : picture.decoded->buf)
        if (buffer) picture.bytes += buffer->size;
    return picture;
}

void DecodeQueues::useTracks(bool video, bool audio) {
    videoInUse_ = video;
    audioInUse_ = audio;
    hasVideo_ = hasVideo_ || videoInUse_;
    hasAudio_ = hasAudio_ || audioInUse_;
}

void DecodeQueues::joinPart(double start, bool video, bool audio) {
    readToEnd_ = false;
    if (video && !videoInUse_) videoEnd_ = videoLoadedEnd_ = std::max(videoEnd_, start);
    if (audio && !audioInUse_) audioEnd_ = std::max(audioEnd_, start);
}

std::pair<bool, bool> DecodeQueues::tracksHoldingBack() const {
    bool video = hasVideo_ && videoInUse_, audio = hasAudio_ && audioInUse_;
    if (video && audio) {
        const double videoRead = std::max(videoEnd_, videoLoadedEnd_);
        const double lag = readToEnd_ ? readTailSeconds : trackStopSeconds();
        if (audioEnd_ + lag < videoRead) audio = false;
        else if (videoRead + lag < audioEnd_) video = false;
    }
    if (!video && !audio) return {hasVideo_, hasAudio_}; // nothing open yet
    return {video, audio};
}

double DecodeQueues::trackStopSeconds() const {
    // A playlist's segments each hold all their tracks; other media is read ahead as far as its
    // hard limit for a track that lags (full()).
    return targetDuration_ > 0 ? std::max(limits_.forwardSeconds, targetDuration_) : 4 * limits_.forwardSeconds;
}

void DecodeQueues::noteTargetDuration(double seconds) { targetDuration_ = std::max(targetDuration_, seconds); }

void DecodeQueues::pushPicture(Picture picture, double end) {
    picture.number = nextPictureNumber_++;
    videoBytes_ += picture.bytes;
    video_.push_back(std::move(picture));
    videoEnd_ = end;
    videoLoadedEnd_ = std::max(videoLoadedEnd_, videoEnd_);
}

std::optional<DecodeQueues::Picture> DecodeQueues::takePicture(double time) {
    std::optional<Picture> latest;
    while (!video_.empty() && video_.front().time <= time + timeEpsilon) {
        latest = std::move(video_.front());
        video_.pop_front();
        videoBytes_ -= latest->bytes;
    }
    return latest;
}

std::optional<double> DecodeQueues::nextPictureTime() const {
    if (video_.empty()) return std::nullopt;
    return video_.front().time;
}

bool DecodeQueues::pictureRoom() const {
    // Pictures are decoded up to the look-ahead while they fit under the ceiling; one always fits.
    return video_.empty() || (videoEnd_ - playbackTime_ < limits_.forwardSeconds && videoBytes_ < limits_.videoBytes);
}

DecodeQueues::Picture* DecodeQueues::pictureToConvert() {
    const std::size_t ahead = std::min(video_.size(), limits_.convertedPictures);
    for (std::size_t i = 0; i < ahead; ++i)
        if (!video_[i].shown && !video_[i].unconvertible && video_[i].number != converting_) return &video_[i];
    return nullptr;
}

void DecodeQueues::pictureConverted(std::uint64_t number, VideoFramePtr shown) {
    for (Picture& queued : video_) {
        if (queued.number != number) continue;
        if (queued.shown) break;
        if (!shown) {
            queued.unconvertible = true; // not tried again: the one who takes it tries once more
            break;
        }
        // The picture is kept converted only: its decoded form goes back to the decoder.
        videoBytes_ = videoBytes_ - queued.bytes + shown->byteCount();
        queued.bytes = shown->byteCount();
        queued.shown = std::move(shown);
        queued.decoded.reset();
        break;
    }
}

void DecodeQueues::pushSound(DecodedAudio chunk) {
    audioEnd_ = chunk.time + chunk.duration();
    audio_.push_back(std::move(chunk));
}

std::vector<DecodedAudio> DecodeQueues::takeSound(double time) {
    std::vector<DecodedAudio> out;
    while (!audio_.empty() && audio_.front().time < time) {
        out.push_back(std::move(audio_.front()));
        audio_.pop_front();
    }
    return out;
}

std::optional<double> DecodeQueues::nextSoundTime() const {
    if (audio_.empty()) return std::nullopt;
    return audio_.front().time;
}

void DecodeQueues::keepPacket(ffmpeg::PacketPtr packet, std::optional<double> end) {
    const std::size_t size = static_cast<std::size_t>(std::max(0, packet->size));
    packets_.push_back(std::move(packet));
    // Pictures read again up to where the queues end (a source opened again) bring nothing new.
    if (end) videoLoadedEnd_ = std::max(videoLoadedEnd_, *end);
    packetBytes_ += size;
}

ffmpeg::PacketPtr DecodeQueues::takePacket() {
    ffmpeg::PacketPtr packet = std::move(packets_.front());
    packets_.pop_front();
    packetBytes_ -= std::min(packetBytes_, static_cast<std::size_t>(std::max(0, packet->size)));
    return packet;
}

void DecodeQueues::dropPackets() {
    packets_.clear();
    packetBytes_ = 0;
    videoLoadedEnd_ = videoEnd_;
}

double DecodeQueues::readEnd() const { return std::max({videoEnd_, videoLoadedEnd_, audioEnd_}); }

double DecodeQueues::bufferedEnd() const {
    if (ended_) return std::max(hasVideo_ ? videoEnd_ : 0.0, hasAudio_ ? audioEnd_ : 0.0);
    const auto [video, audio] = tracksHoldingBack();
    if (video && audio) return std::min(videoEnd_, audioEnd_);
    return video ? videoEnd_ : audioEnd_;
}

double DecodeQueues::loadedEnd() const {
    if (ended_) return bufferedEnd();
    const double videoRead = std::max(videoEnd_, videoLoadedEnd_);
    const auto [video, audio] = tracksHoldingBack();
    if (video && audio) return std::min(videoRead, audioEnd_);
    return video ? videoRead : audioEnd_;
}

bool DecodeQueues::full() const {
    // Read ahead until every stream that holds the others back has the look-ahead, up to a hard
    // limit of four times it (a stream that has fallen silent is not waited for without end) and
    // of the bytes held. A live stream reads as far ahead as its cushion, when that is further.
    const double forward = live_ ? std::max(limits_.forwardSeconds, liveCushion_) : limits_.forwardSeconds;
    const double videoAhead = std::max(videoEnd_, videoLoadedEnd_) - playbackTime_,
                 audioAhead = audioEnd_ - playbackTime_;
    const auto [video, audio] = tracksHoldingBack();
    double least = 0, most = 0;
    if (video && audio) {
        least = std::min(videoAhead, audioAhead);
        most = std::max(videoAhead, audioAhead);
    } else {
        least = most = video ? videoAhead : audioAhead;
    }
    return least >= forward || most >= 4 * forward || packetBytes_ >= limits_.packetBytes;
}

bool DecodeQueues::holdsLiveCushion(double time) const {
    if (ended_ || loadedEnd() - time >= liveCushion_ - timeEpsilon) return true;
    // All the worker reads ahead, or decodes (both bounded in bytes), is all there will be.
    return playbackTime_ <= time + timeEpsilon && (full() || (packetsWaiting() && picturesAtCeiling()));
}

void DecodeQueues::rest() {
    if (!restingSince_) restingSince_ = playbackTime_;
}

bool DecodeQueues::refillDue() const {
    if (!restingSince_) return true;
    return playbackTime_ >= *restingSince_ + limits_.refillSeconds - timeEpsilon ||
           bufferedEnd() - playbackTime_ < limits_.forwardSeconds / 2;
}

void DecodeQueues::startOver(double time) {
    restingSince_.reset();
    readToEnd_ = false;
    video_.clear();
    videoBytes_ = 0;
    audio_.clear();
    videoEnd_ = videoLoadedEnd_ = audioEnd_ = playbackTime_ = time;
    ended_ = false;
}

} // namespace media::detail
