#include "platform/render/WindowRenderer.h"

#include "platform/render/LayerRenderer.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/views/View.h"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>

namespace ui {

namespace {

// Takes the pages of a new, still transparent picture from the system by writing the zero they
// already hold into each, in large pages where the system allows, which it hands over a few at a
// time instead of a few thousand.
void takePages(unsigned char* data, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t firstWhole = (start + page - 1) / page * page;
    if (firstWhole < start + bytes) ::madvise(reinterpret_cast<void*>(firstWhole), start + bytes - firstWhole, MADV_HUGEPAGE);
    volatile unsigned char* bytesToTouch = data;
    for (std::size_t at = 0; at < bytes; at += page) bytesToTouch[at] = 0;
    if (bytes > 0) bytesToTouch[bytes - 1] = 0;
}

} // namespace

WindowRenderer::WindowRenderer(double scale) : scale_(scale > 0 ? scale : 1) {}

WindowRenderer::~WindowRenderer() {
    if (preparing_.valid()) preparing_.wait();
}

void WindowRenderer::invalidateAll() { damage_.reset(); }

void WindowRenderer::prepare(Size size) {
    if (preparing_.valid()) preparing_.wait();
    if (size.width <= 0 || size.height <= 0) return;
    size_ = size;
    context_ = std::make_unique<GraphicsContext>(size, scale_);
    fresh_ = true;
    damage_.reset();
    cairo_surface_t* surface = cairo_get_target(context_->cairo());
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    preparing_ = std::async(std::launch::async, [data, bytes] { takePages(data, bytes); });
}

std::vector<Rect> WindowRenderer::renderFrame(View& root) {
    // The prepared picture's memory is the worker's until it is done with it.
    if (preparing_.valid()) preparing_.get();
    root.layoutIfNeeded();
    const Size size = root.bounds().size;
    if (!context_ || size != size_) {
        size_ = size;
        context_ = std::make_unique<GraphicsContext>(size, scale_);
        fresh_ = true;
        damage_.reset();
    }
    std::vector<Rect> rects = damage_.collect(root.layer());
    if (rects.empty()) return rects;

    cairo_t* cr = context_->cairo();
    context_->save();
    cairo_new_path(cr);
    for (Rect& r : rects) {
        // Whole device pixels, so antialiased clip edges never leave seams between frames.
        const double x0 = std::floor(r.minX() * scale_) / scale_, y0 = std::floor(r.minY() * scale_) / scale_;
        const double x1 = std::ceil(r.maxX() * scale_) / scale_, y1 = std::ceil(r.maxY() * scale_) / scale_;
        r = Rect(x0, y0, x1 - x0, y1 - y0).intersection(Rect({0, 0}, size));
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    cairo_clip(cr);
    // A new picture is transparent already: clearing it would only write every pixel once more.
    if (!fresh_) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    fresh_ = false;
    LayerRenderer::drawContentOf(root.layer(), *context_);
    context_->restore();
    cairo_surface_flush(cairo_get_target(cr));
    std::erase_if(rects, [](const Rect& r) { return r.isEmpty(); });
    return rects;
}

const std::uint8_t* WindowRenderer::data() const {
    return context_ ? cairo_image_surface_get_data(cairo_get_target(context_->cairo())) : nullptr;
}

int WindowRenderer::stride() const {
    return context_ ? cairo_image_surface_get_stride(cairo_get_target(context_->cairo())) : 0;
}

int WindowRenderer::pixelWidth() const {
    return context_ ? cairo_image_surface_get_width(cairo_get_target(context_->cairo())) : 0;
}

int WindowRenderer::pixelHeight() const {
    return context_ ? cairo_image_surface_get_height(cairo_get_target(context_->cairo())) : 0;
}

PixelBuffer WindowRenderer::pixels() const { return context_ ? context_->pixels() : PixelBuffer{}; }

} // namespace ui
