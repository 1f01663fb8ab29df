// PNG through libpng's simplified reader, straight into the surface.
#include "platform/ui/images/ImageDecoder.h"

#include <png.h>

namespace ui::ImageDecoder {

cairo_surface_t* decodePng(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The header alone: nothing is allocated for the pixels until the size is accepted.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
    cairo_surface_t* surface = makeSurface(image.width, image.height, "PNG");
    if (!surface) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;
    // On failure libpng has already released the reader.
    const bool ok = png_image_finish_read(&image, nullptr, cairo_image_surface_get_data(surface),
                                          cairo_image_surface_get_stride(surface), nullptr) != 0;
    if (ok) premultiply(surface);
    return finish(surface, ok);
}

} // namespace ui::ImageDecoder
