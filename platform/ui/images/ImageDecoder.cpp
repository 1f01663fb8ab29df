#include "platform/ui/images/ImageDecoder.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/core/Log.h"

static_assert(std::endian::native == std::endian::little,
              "the decoders write cairo's 32-bit pixels as B, G, R, A bytes");

namespace ui::ImageDecoder {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t offset, const char* magic) {
    const std::size_t length = std::strlen(magic);
    return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
}

} // namespace

cairo_surface_t* decode(std::span<const std::uint8_t> bytes) {
    if (startsWith(bytes, 0, "\x89PNG\r\n\x1a\n")) return decodePng(bytes);
    if (startsWith(bytes, 0, "\xff\xd8")) return decodeJpeg(bytes);
    if (startsWith(bytes, 0, "GIF87a") || startsWith(bytes, 0, "GIF89a")) return decodeGif(bytes);
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP")) return decodeWebP(bytes);
    return nullptr;
}

bool accepts(long long width, long long height, const char* format) {
    if (width <= 0 || height <= 0) return false;
    if (width <= maxSide && height <= maxSide && width * height <= maxPixels) return true;
    core::log("[image] refused a " + std::to_string(width) + " x " + std::to_string(height) + " " + format +
              " picture: pictures are decoded up to " + std::to_string(maxSide) + " pixels a side and " +
              std::to_string(maxPixels) + " pixels in all");
    return false;
}

cairo_surface_t* makeSurface(long long width, long long height, const char* format) {
    if (!accepts(width, height, format)) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* finish(cairo_surface_t* surface, bool ok) {
    if (!surface) return nullptr;
    if (!ok) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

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
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<unsigned char>((pixel[c] * a + 127) / 255);
        }
    }
}

} // namespace ui::ImageDecoder
