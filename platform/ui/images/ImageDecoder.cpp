/*
 * Turns encoded picture bytes into a premultiplied surface no larger than its use needs. The
 * format is told from the leading bytes, the matching decoder produces a surface, and whatever is
 * still too large is then reduced. The remaining functions are steps for the decoders: check the
 * dimensions, obtain a surface charged to the budget, fill it, premultiply where the format has
 * straight alpha, and finish. Failure is a null surface throughout, and a returned surface belongs
 * to the caller.
 */
#include "platform/ui/images/ImageDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/core/Log.h"

// premultiply() relies on this too: it takes the fourth byte of a pixel as alpha.
static_assert(std::endian::native == std::endian::little,
              "the decoders write cairo's 32-bit pixels as B, G, R, A bytes");

namespace ui::ImageDecoder {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t offset, const char* magic) {
    // The length comes from strlen, so a signature holding a zero byte would be cut short there.
    // Input shorter than the signature simply does not match.
    const std::size_t length = std::strlen(magic);
    return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
}

// The smallest size of a picture that covers `fit`, never larger than the picture.
std::pair<int, int> coveringSize(int width, int height, Fit fit) {
    // The larger ratio wins so that both sides are covered: 1000 x 500 for a fit of 100 x 100
    // gives max(0.1, 0.2) = 0.2, hence 200 x 100. A free side counts as 0, and two free sides keep
    // the full size.
    const double factor = std::max(fit.width > 0 ? static_cast<double>(fit.width) / width : 0.0,
                                   fit.height > 0 ? static_cast<double>(fit.height) / height : 0.0);
    if (factor <= 0 || factor >= 1) return {width, height};
    return {std::clamp(static_cast<int>(std::ceil(width * factor)), 1, width),
            std::clamp(static_cast<int>(std::ceil(height * factor)), 1, height)};
}

// A decoded picture brought down to what `fit` needs; the picture itself when it is no larger or
// the smaller copy cannot be made.
cairo_surface_t* reduce(cairo_surface_t* picture, Fit fit) {
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    const auto [reducedWidth, reducedHeight] = coveringSize(width, height, fit);
    // Ownership passes through this function: the caller's reference is either returned here or
    // released once the smaller copy exists.
    if (reducedWidth == width && reducedHeight == height) return picture;
    // Both surfaces are charged until the larger one is destroyed, so a nearly full budget can
    // refuse the copy; the larger picture is then used as it is.
    cairo_surface_t* reduced = makeSurface(reducedWidth, reducedHeight, "reduced");
    if (!reduced) return picture;
    cairo_t* cr = cairo_create(reduced);
    cairo_scale(cr, static_cast<double>(reducedWidth) / width, static_cast<double>(reducedHeight) / height);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(reduced);
    cairo_surface_destroy(picture);
    return reduced;
}

} // namespace

cairo_surface_t* decode(std::span<const std::uint8_t> bytes, Fit fit, double* reduction) {
    // Set before anything can fail, so the caller reads 1 even when null is returned.
    if (reduction) *reduction = 1;
    cairo_surface_t* picture = nullptr;
    int width = 0;
    if (startsWith(bytes, 0, "\xff\xd8")) {
        // libjpeg scales it while decoding: the picture's own width comes from its header.
        picture = decodeJpeg(bytes, fit, &width);
    } else if (startsWith(bytes, 0, "\x89PNG\r\n\x1a\n")) {
        picture = decodePng(bytes);
    } else if (startsWith(bytes, 0, "GIF87a") || startsWith(bytes, 0, "GIF89a")) {
        picture = decodeGif(bytes);
    } else if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP")) {
        picture = decodeWebP(bytes);
    }
    if (!picture) return nullptr;
    // Only the JPEG branch fills `width`, because its surface may already be smaller than the
    // picture.
    if (width == 0) width = cairo_image_surface_get_width(picture);
    picture = reduce(picture, fit);
    // Covers both reductions: a JPEG 4000 wide with a fit 400 wide is decoded at 1/8 to 500, then
    // reduced to 400, giving 0.1.
    if (reduction && width > 0) *reduction = static_cast<double>(cairo_image_surface_get_width(picture)) / width;
    return picture;
}


bool accepts(long long width, long long height, const char* format) {
    if (width <= 0 || height <= 0) return false;
    // The sides are checked first, which keeps the product far from overflow. Both limits are
    // needed: 8000 x 3000 passes on its sides but has 24 million pixels, over the 16,777,216
    // allowed.
    if (width <= maxSide && height <= maxSide && width * height <= maxPixels) return true;
    core::log("[image] refused a " + std::to_string(width) + " x " + std::to_string(height) + " " + format +
              " picture: pictures are decoded up to " + std::to_string(maxSide) + " pixels a side and " +
              std::to_string(maxPixels) + " pixels in all");
    return false;
}

cairo_surface_t* makeSurface(long long width, long long height, const char* format) {
    // Also keeps the casts to int below within range.
    if (!accepts(width, height, format)) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // This charge may drop the scaled copies, which takes their cache's lock, so makeSurface()
    // must not be called while that lock is held.
    if (!charge(surface)) {
        core::log("[image] refused a " + std::to_string(width) + " x " + std::to_string(height) + " " + format +
                  " picture: the pictures held already fill the budget of " + std::to_string(pixelBudget() >> 20) + " MiB");
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

// The decoder gives up its reference here whatever the outcome, and may pass null when it never
// got a surface.
cairo_surface_t* finish(cairo_surface_t* surface, bool ok) {
    if (!surface) return nullptr;
    if (!ok) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Must run once per picture, as a second pass would darken translucent pixels again. It does not
// mark the surface changed; finish() does that.
void premultiply(cairo_surface_t* surface) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        unsigned char* pixel = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const unsigned a = pixel[3];
            if (a == 255) continue;
            // Rounds to nearest: 200 at alpha 51 becomes (10200 + 127) / 255 = 40. Alpha 0 clears
            // the colour.
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<unsigned char>((pixel[c] * a + 127) / 255);
        }
    }
}

} // namespace ui::ImageDecoder
