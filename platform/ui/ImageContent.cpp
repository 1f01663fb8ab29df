/*
 * Holds a bitmap as a cairo image surface, converts it from and to a plain RGBA pixel buffer, and
 * draws it stretched into a rectangle, optionally as a single-colour stencil. The buffer has
 * straight alpha in R, G, B, A byte order, while cairo wants premultiplied 32-bit ARGB words, so
 * fromPixels() multiplies the colours by alpha and pixels() divides them again. The object owns
 * its surface from construction to destruction.
 */
#include "platform/ui/ImageContent.h"

#include <algorithm>
#include <cstddef>

namespace ui {

void setSourceColor(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
}

// Takes over the caller's reference without adding one; the destructor gives it up, so the caller
// must not destroy the surface too.
BitmapContent::BitmapContent(cairo_surface_t* surface) : surface_(surface) {}

BitmapContent::~BitmapContent() { cairo_surface_destroy(surface_); }

std::shared_ptr<BitmapContent> BitmapContent::fromPixels(const PixelBuffer& pixels) {
    if (pixels.isEmpty()) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width(), pixels.height());
    // cairo reports failure through an error surface, not a null pointer, and that surface must be
    // released as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* source = pixels.bytes().data();
    for (int y = 0; y < pixels.height(); ++y) {
        // Rows are found by the stride, in bytes, because cairo may pad them; the source is read
        // as tightly packed, four bytes a pixel.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixels.width(); ++x, source += 4) {
            const std::uint32_t a = source[3];
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 =
            // 100. At alpha 255 the colour is unchanged.
            const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(source[0]) << 16) | (premultiply(source[1]) << 8) | premultiply(source[2]);
        }
    }
    // cairo must be told that the pixels were changed behind its back, just as it is flushed
    // before they are touched.
    cairo_surface_mark_dirty(surface);
    return std::make_shared<BitmapContent>(surface);
}

core::Size BitmapContent::pixelSize() const {
    return {static_cast<double>(cairo_image_surface_get_width(surface_)),
            static_cast<double>(cairo_image_surface_get_height(surface_))};
}

void BitmapContent::draw(cairo_t* cr, const core::Rect& rect, const std::optional<Color>& tint) const {
    const core::Size size = pixelSize();
    // Also keeps the scale below from dividing by zero.
    if (size.width <= 0 || size.height <= 0 || rect.isEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // The padded pattern extends its edge pixels without end, so the clip is what confines the
    // painting to `rect`.
    cairo_clip(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    // Each axis is scaled on its own: a 100 by 50 bitmap in a 200 by 200 rectangle is stretched by
    // 2 and 4. Keeping proportions is up to the caller's `rect`.
    cairo_scale(cr, rect.size.width / size.width, rect.size.height / size.height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface_);
    // Makes the filter blend border pixels with their own colour and not with transparency, which
    // would leave soft edges when scaling.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (tint) {
        setSourceColor(cr, *tint);
        // Only the bitmap's alpha counts here; its colours are replaced by the tint.
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

PixelBuffer BitmapContent::pixels() const {
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    PixelBuffer pixels(width, height);
    std::uint8_t* out = pixels.bytes().data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x, out += 4) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            const auto unpremultiply = [a](std::uint32_t c) {
                // Alpha 0 has lost its colour and yields black. The round trip can be off by a
                // little: 100 at alpha 128 gives 25564 / 128 = 199, not the 200 it came from. The
                // limit of 255 catches a colour above its alpha, such as 130 at alpha 128, which
                // would give 259.
                return a == 0 ? 0u : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            out[0] = static_cast<std::uint8_t>(unpremultiply((p >> 16) & 0xff));
            out[1] = static_cast<std::uint8_t>(unpremultiply((p >> 8) & 0xff));
            out[2] = static_cast<std::uint8_t>(unpremultiply(p & 0xff));
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return pixels;
}

} // namespace ui
