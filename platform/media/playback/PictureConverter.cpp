#include "platform/media/playback/PictureConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <optional>

namespace media::detail {

namespace {

// Buffers of pictures converted for display kept beyond those converted ahead: the one being
// converted, the one shown and the one the screen still draws.
constexpr std::size_t keptPictureBuffers = 3;

} // namespace

PictureConverter::PictureConverter(std::mutex& mutex, DecodeQueues& queues, const std::atomic<bool>& stop,
                                   std::size_t convertedPictures)
    : mutex_(mutex),
      queues_(queues),
      stop_(stop),
      buffers_(PictureBufferPool::make(convertedPictures + keptPictureBuffers)) {}

void PictureConverter::start() {
    if (thread_.joinable()) return;
    done_ = false;
    thread_ = std::thread([this] { run(); });
}

void PictureConverter::join() {
    if (thread_.joinable()) thread_.join();
}

void PictureConverter::picturesChanged() {
    if (queues_.pictureToConvert()) convertible_.notify_one();
}

void PictureConverter::stopping() {
    convertible_.notify_one();
}

void PictureConverter::run() {
    // The first pictures of the queue are converted as soon as they are queued.
    std::unique_lock lock(mutex_);
    while (!stop_) {
        DecodeQueues::Picture* picture = queues_.pictureToConvert();
        if (!picture) {
            convertible_.wait(lock);
            continue;
        }
        ffmpeg::FramePtr frame(av_frame_clone(picture->decoded.get()));
        const std::uint64_t number = picture->number;
        const double time = picture->time;
        queues_.setConverting(number);
        lock.unlock();
        VideoFramePtr shown = frame ? convert(*frame, time, scaler_) : nullptr;
        frame.reset();
        lock.lock();
        queues_.setConverting(std::nullopt);
        queues_.pictureConverted(number, std::move(shown));
    }
    lock.unlock();
    done_ = true;
}

VideoFramePtr PictureConverter::convertTaken(const DecodeQueues::Picture& picture) {
    if (picture.shown) return picture.shown;
    std::lock_guard taking(takerMutex_);
    return convert(*picture.decoded, picture.time, takerScaler_);
}

VideoFramePtr PictureConverter::convert(const AVFrame& frame, double time, ffmpeg::SwsPtr& scaler) const {
    const int width = frame.width, height = frame.height;
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, static_cast<AVPixelFormat>(frame.format), width,
                                      height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return nullptr;
    // Every byte written below, in a buffer of an earlier picture where one is free.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    auto picture = VideoFrame::forOverwrite(width, height, time, buffers_->take(bytes), bytes);
    if (!picture) return nullptr;
    std::uint8_t* destination[1] = {picture->data()};
    const int destinationStride[1] = {picture->bytesPerRow()};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, height, destination, destinationStride);
    return picture;
}

} // namespace media::detail
