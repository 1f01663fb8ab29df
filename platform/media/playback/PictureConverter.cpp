#include "platform/media/playback/PictureConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/media/playback/StreamDecoder.h"

namespace media::detail {

namespace {

// Buffers of pictures converted for display kept beyond those converted ahead: the one being
// converted, the one shown and the one the screen still draws.
constexpr std::size_t keptPictureBuffers = 3;

// Converts `frame` as BGRA into `pixels` as it is stored, every byte: false (and opaque black) when
// it cannot be converted.
bool convertPixels(const AVFrame& frame, std::uint8_t* pixels, ffmpeg::SwsPtr& scaler) {
    const int width = frame.width, height = frame.height;
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, static_cast<AVPixelFormat>(frame.format), width,
                                      height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (!scaler) {
        for (std::size_t i = 0; i < bytes; i += 4) {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
            pixels[i + 3] = 0xFF;
        }
        return false;
    }
    std::uint8_t* destination[1] = {pixels};
    const int destinationStride[1] = {width * 4};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, height, destination, destinationStride);
    return true;
}

// The size of `frame` shown upright.
std::pair<int, int> uprightSize(const AVFrame& frame) {
    if (StreamDecoder::uprightTurn(frame) % 180 != 0) return {frame.height, frame.width};
    return {frame.width, frame.height};
}

// Writes `frame` as BGRA into `pixels`, turned upright (uprightSize), every byte: false (and
// opaque black) when it cannot be converted.
bool writePixels(const AVFrame& frame, std::uint8_t* pixels, ffmpeg::SwsPtr& scaler) {
    const int turn = StreamDecoder::uprightTurn(frame);
    if (turn == 0) return convertPixels(frame, pixels, scaler);
    const int width = frame.width, height = frame.height;
    thread_local std::vector<std::uint32_t> stored;
    stored.resize(static_cast<std::size_t>(width) * height);
    const bool converted = convertPixels(frame, reinterpret_cast<std::uint8_t*>(stored.data()), scaler);
    // Turned clockwise by a quarter, a half or three quarters; a pixel is four bytes, copied whole.
    const int shownWidth = turn == 180 ? width : height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int shownX = turn == 90 ? height - 1 - y : turn == 180 ? width - 1 - x : y;
            const int shownY = turn == 90 ? x : turn == 180 ? height - 1 - y : width - 1 - x;
            std::memcpy(pixels + (static_cast<std::size_t>(shownY) * shownWidth + shownX) * 4,
                        &stored[static_cast<std::size_t>(y) * width + x], 4);
        }
    }
    return converted;
}

// Notes that picture `number` was looked at.
void noteLook(std::atomic<std::uint64_t>& looked, std::uint64_t number) {
    std::uint64_t seen = looked.load();
    while (seen < number + 1 && !looked.compare_exchange_weak(seen, number + 1)) {
    }
}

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

DecodeQueues::Picture* PictureConverter::pictureToConvert() {
    return ahead_ ? queues_.pictureToConvert() : nullptr;
}

void PictureConverter::picturesChanged() {
    if (pictureToConvert()) convertible_.notify_one();
}

void PictureConverter::taken(const DecodeQueues::Picture& picture) {
    // The pictures taken since the last one looked at, this one among them, are fewer.
    ahead_ = picture.number + 1 < looked_->load() + unreadPictures;
}

void PictureConverter::stopping() {
    convertible_.notify_one();
}

void PictureConverter::run() {
    // The first pictures of the queue are converted as soon as they are queued.
    std::unique_lock lock(mutex_);
    while (!stop_) {
        DecodeQueues::Picture* picture = pictureToConvert();
        if (!picture) {
            convertible_.wait(lock);
            continue;
        }
        ffmpeg::FramePtr frame(av_frame_clone(picture->decoded.get()));
        const std::uint64_t number = picture->number;
        const double time = picture->time;
        queues_.setConverting(number);
        lock.unlock();
        VideoFramePtr shown = frame ? convert(*frame, time, number, scaler_) : nullptr;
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
    ffmpeg::FramePtr source(picture.decoded ? av_frame_clone(picture.decoded.get()) : nullptr);
    if (!source) return nullptr;
    const auto [width, height] = uprightSize(*source);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    return VideoFrame::forOverwrite(
        width, height, picture.time, buffers_->take(bytes), bytes,
        [source = std::move(source), looked = looked_, number = picture.number](std::uint8_t* pixels) {
            noteLook(*looked, number);
            thread_local ffmpeg::SwsPtr scaler;
            writePixels(*source, pixels, scaler);
        });
}

VideoFramePtr PictureConverter::convert(const AVFrame& frame, double time, std::uint64_t number,
                                        ffmpeg::SwsPtr& scaler) const {
    // Every byte written, in a buffer of an earlier picture where one is free, before the picture
    // is made: its first look is whoever looks at it next.
    const auto [width, height] = uprightSize(frame);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    auto pixels = buffers_->take(bytes);
    if (!pixels || !writePixels(frame, pixels.get(), scaler)) return nullptr;
    return VideoFrame::forOverwrite(width, height, time, std::move(pixels), bytes,
                                    [looked = looked_, number](std::uint8_t*) { noteLook(*looked, number); });
}

} // namespace media::detail
