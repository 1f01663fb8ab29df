/*
 * Holds BGRA pictures in shared pixel buffers and wraps them as images for drawing. Pixel access
 * goes through one gate: it first runs any pending first-read function, and mutable access then
 * also separates the buffer from other holders. The image functions take const frames, so they
 * reach the pixels without causing that copy. One builds its cairo surface immediately, the other
 * at the first draw, and in both the surface holds a reference to the frame whose memory it uses.
 */
#include "platform/media/VideoFrame.h"

#include <cairo.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContent.h"

namespace media {

// Negative sizes become zero. The byte count is computed from the clamped members and the
// allocation from the byte count, so these members must stay declared in this order.
VideoFrame::VideoFrame(int width, int height, double time, Uncleared)
    : width_(std::max(0, width)), height_(std::max(0, height)), time_(time),
      byteCount_(static_cast<std::size_t>(width_) * height_ * 4),
      bytes_(std::make_shared_for_overwrite<std::uint8_t[]>(byteCount_)) {}

VideoFrame::VideoFrame(int width, int height, double time) : VideoFrame(width, height, time, Uncleared{}) {
    // Opaque black.
    std::uint8_t* bytes = bytes_.get();
    for (std::size_t i = 0; i < byteCount_; i += 4) {
        bytes[i] = bytes[i + 1] = bytes[i + 2] = 0;
        bytes[i + 3] = 0xFF;
    }
}

VideoFrame::VideoFrame(int width, int height, double time, std::shared_ptr<std::uint8_t[]> bytes)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      time_(time),
      byteCount_(static_cast<std::size_t>(width_) * height_ * 4),
      bytes_(std::move(bytes)) {}

std::shared_ptr<VideoFrame> VideoFrame::forOverwrite(int width, int height, double time) {
    return std::shared_ptr<VideoFrame>(new VideoFrame(width, height, time, Uncleared{}));
}

std::shared_ptr<VideoFrame> VideoFrame::forOverwrite(int width, int height, double time,
                                                     std::shared_ptr<std::uint8_t[]> bytes, std::size_t byteCount) {
    // The signs are tested before the cast, which would turn a negative width into a huge count. A
    // buffer larger than needed is accepted: 640 by 480 needs 1,228,800 bytes, and anything beyond
    // that is left unused.
    if (!bytes || width < 0 || height < 0 || byteCount < static_cast<std::size_t>(width) * height * 4) return nullptr;
    return std::shared_ptr<VideoFrame>(new VideoFrame(width, height, time, std::move(bytes)));
}

std::shared_ptr<VideoFrame> VideoFrame::forOverwrite(int width, int height, double time,
                                                     std::shared_ptr<std::uint8_t[]> bytes, std::size_t byteCount,
                                                     std::move_only_function<void(std::uint8_t*)> firstRead) {
    auto frame = forOverwrite(width, height, time, std::move(bytes), byteCount);
    // An empty function leaves firstRead_ null, so later reads skip the once check altogether.
    if (frame && firstRead) {
        frame->firstRead_ = std::make_shared<FirstRead>();
        frame->firstRead_->run = std::move(firstRead);
    }
    return frame;
}

void VideoFrame::runFirstRead() const {
    // Copies share the flag, so whichever is read first runs the function for them all, and other
    // threads reading meanwhile wait until it has finished.
    std::call_once(firstRead_->once, [this] {
        auto run = std::move(firstRead_->run); // what it holds goes once it has run
        run(bytes_.get());
    });
}

std::uint8_t* VideoFrame::ownBytes() {
    // Must come before the copy below: the pending function writes into the shared buffer, and
    // copying earlier would duplicate bytes not yet written.
    read();
    // Any other holder of the buffer counts here, including a maker that kept its pointer for
    // reuse, so writing then moves this frame to new memory. Pointers obtained earlier from data()
    // still refer to the old buffer.
    if (bytes_.use_count() > 1) {
        auto own = std::make_shared_for_overwrite<std::uint8_t[]>(byteCount_);
        std::copy_n(bytes_.get(), byteCount_, own.get());
        bytes_ = std::move(own);
    }
    return bytes_.get();
}

ui::PixelBuffer VideoFrame::pixels() const {
    ui::PixelBuffer out(width_, height_);
    auto& dst = out.bytes();
    const std::uint8_t* bytes = data();
    // Swaps blue and red, since the frame stores BGRA and the result is RGBA.
    for (std::size_t i = 0; i + 3 < byteCount_; i += 4) {
        dst[i] = bytes[i + 2];
        dst[i + 1] = bytes[i + 1];
        dst[i + 2] = bytes[i];
        dst[i + 3] = 0xFF;
    }
    return out;
}

std::shared_ptr<VideoFrame> VideoFrame::fromPixels(const ui::PixelBuffer& pixels, double time) {
    auto frame = std::make_shared<VideoFrame>(pixels.width(), pixels.height(), time);
    const auto& src = pixels.bytes();
    auto* dst = frame->data();
    // Transparent pixels are laid over black, as a camera would see them.
    for (std::size_t i = 0; i + 3 < src.size(); i += 4) {
        const unsigned a = src[i + 3];
        // Scaling by alpha is the blend over black: a red of 200 at alpha 128 becomes 200 * 128 /
        // 255 = 100. The product is computed as unsigned, so it does not overflow a byte before
        // the division.
        dst[i] = static_cast<std::uint8_t>(src[i + 2] * a / 255);
        dst[i + 1] = static_cast<std::uint8_t>(src[i + 1] * a / 255);
        dst[i + 2] = static_cast<std::uint8_t>(src[i] * a / 255);
        dst[i + 3] = 0xFF;
    }
    return frame;
}

namespace {

// Cairo identifies user data by the address of its key, so the contents are irrelevant.
const cairo_user_data_key_t frameKey{};

void releaseFrame(void* holder) { delete static_cast<VideoFramePtr*>(holder); }

// A bitmap over the frame's pixels (read now), which keeps the frame alive.
std::shared_ptr<ui::BitmapContent> bitmapOfFrame(const VideoFramePtr& frame) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, frame->width());
    // Frame rows have no padding, so the surface can use the memory directly only if cairo expects
    // the same stride.
    if (stride != frame->bytesPerRow()) return nullptr;
    auto* surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(frame->data()), CAIRO_FORMAT_ARGB32,
                                                        frame->width(), frame->height(), stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo does not own the memory passed to it. This heap-held reference keeps the frame alive
    // until the surface is destroyed, when releaseFrame deletes it.
    cairo_surface_set_user_data(surface, &frameKey, new VideoFramePtr(frame), releaseFrame);
    return std::make_shared<ui::BitmapContent>(surface);
}

// A frame drawn as a bitmap over its pixels, made when it is first drawn.
class FrameContent final : public ui::ImageContent {
public:
    explicit FrameContent(VideoFramePtr frame) : frame_(std::move(frame)) {}
    core::Size pixelSize() const override {
        return {static_cast<double>(frame_->width()), static_cast<double>(frame_->height())};
    }
    void draw(cairo_t* cr, const core::Rect& rect, const std::optional<ui::Color>& tint) const override {
        // Made once even if several threads draw together. If the bitmap cannot be made, the
        // result stays null and later draws do nothing.
        std::call_once(made_, [this] { bitmap_ = bitmapOfFrame(frame_); });
        if (bitmap_) bitmap_->draw(cr, rect, tint);
    }

private:
    VideoFramePtr frame_;
    mutable std::once_flag made_;
    mutable std::shared_ptr<ui::BitmapContent> bitmap_;
};

} // namespace

std::shared_ptr<ui::Image> imageFromFrame(const VideoFramePtr& frame) {
    if (!frame || frame->width() == 0 || frame->height() == 0) return nullptr;
    // Building the bitmap now reads the pixels, so a pending first-read function runs here, and a
    // failure is reported as null instead of an image that draws nothing.
    auto bitmap = bitmapOfFrame(frame);
    if (!bitmap) return nullptr;
    return std::make_shared<ui::Image>(std::move(bitmap));
}

std::shared_ptr<ui::Image> imageDrawingFrame(const VideoFramePtr& frame) {
    if (!frame || frame->width() == 0 || frame->height() == 0) return nullptr;
    return std::make_shared<ui::Image>(std::make_shared<FrameContent>(frame));
}

} // namespace media
