#include "platform/render/WindowRenderer.h"

#include "platform/render/LayerRenderer.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/views/View.h"

#include <cairo.h>

#include <cmath>

namespace ui {

WindowRenderer::WindowRenderer(double scale) : scale_(scale > 0 ? scale : 1) {}

WindowRenderer::~WindowRenderer() = default;

void WindowRenderer::invalidateAll() { damage_.reset(); }

std::vector<Rect> WindowRenderer::renderFrame(View& root) {
    root.layoutIfNeeded();
    const Size size = root.bounds().size;
    if (!context_ || size != size_) {
        size_ = size;
        context_ = std::make_unique<GraphicsContext>(size, scale_);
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
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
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
