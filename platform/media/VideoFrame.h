#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/drawing/PixelBuffer.h"

namespace ui {
class Image;
}

namespace media {

// One picture of a video: rows of 8-bit blue, green, red and alpha (opaque) with no padding, the
// byte order of the drawing surfaces, so a frame is shown without converting it. `time` is its
// presentation time in seconds on its source's time line. A copy shares the pixels of the frame it
// was copied from (a still shown again costs its time, not its pixels); writing to a copy's pixels
// first gives it pixels of its own.
class VideoFrame {
public:
    VideoFrame(int width, int height, double time = 0);
    // A frame whose pixels are left for its maker to write, every byte of them (a converter's
    // output): a large picture made many times a second is not cleared first.
    static std::shared_ptr<VideoFrame> forOverwrite(int width, int height, double time = 0);
    // The same in pixels a maker keeps for reuse: `bytes` holds at least width * height * 4 bytes
    // (null when it does not).
    static std::shared_ptr<VideoFrame> forOverwrite(int width, int height, double time,
                                                    std::shared_ptr<std::uint8_t[]> bytes, std::size_t byteCount);
    // The same, with `firstRead` run once, on whichever thread first reads or writes the pixels
    // (of the frame or of any copy of it), before it gets them: a maker that writes every byte
    // there converts only the pictures someone looks at, or learns which were looked at.
    static std::shared_ptr<VideoFrame> forOverwrite(int width, int height, double time,
                                                    std::shared_ptr<std::uint8_t[]> bytes, std::size_t byteCount,
                                                    std::move_only_function<void(std::uint8_t*)> firstRead);

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return width_ * 4; }
    double time() const { return time_; }
    void setTime(double time) { time_ = time; }

    std::uint8_t* data() { return ownBytes(); }
    const std::uint8_t* data() const {
        read();
        return bytes_.get();
    }
    std::uint8_t* row(int y) { return data() + static_cast<std::size_t>(y) * bytesPerRow(); }
    const std::uint8_t* row(int y) const { return data() + static_cast<std::size_t>(y) * bytesPerRow(); }
    std::size_t byteCount() const { return byteCount_; }

    // Straight RGBA copies for tests and encoders.
    ui::PixelBuffer pixels() const;
    static std::shared_ptr<VideoFrame> fromPixels(const ui::PixelBuffer& pixels, double time = 0);

private:
    int width_;
    int height_;
    struct Uncleared {};
    VideoFrame(int width, int height, double time, Uncleared);
    VideoFrame(int width, int height, double time, std::shared_ptr<std::uint8_t[]> bytes);
    std::uint8_t* ownBytes();
    void read() const {
        if (firstRead_) runFirstRead();
    }
    void runFirstRead() const;

    double time_;
    std::size_t byteCount_;
    std::shared_ptr<std::uint8_t[]> bytes_;
    struct FirstRead {
        std::once_flag once;
        std::move_only_function<void(std::uint8_t*)> run;
    };
    std::shared_ptr<FirstRead> firstRead_; // shared by copies, as the pixels are
};

using VideoFramePtr = std::shared_ptr<const VideoFrame>;

// An image that shows the frame without copying its pixels; the image keeps the frame alive.
std::shared_ptr<ui::Image> imageFromFrame(const VideoFramePtr& frame);
// The same, reading the frame's pixels only when the image is drawn (or its pixels read): a
// picture that no screen draws is never looked at.
std::shared_ptr<ui::Image> imageDrawingFrame(const VideoFramePtr& frame);

} // namespace media
