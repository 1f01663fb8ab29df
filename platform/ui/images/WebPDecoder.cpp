// Still WebP pictures through libwebp, premultiplied by the decoder straight into the surface.
#include "platform/ui/images/ImageDecoder.h"

#include <webp/decode.h>

namespace ui::ImageDecoder {

cairo_surface_t* decodeWebP(std::span<const std::uint8_t> bytes) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return nullptr;
    // Reads only the header, so size and animation can be judged before a surface is made.
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK) return nullptr;
    // Animated files are refused here, before there is anything to release.
    if (config.input.has_animation) return nullptr;
    cairo_surface_t* surface = makeSurface(config.input.width, config.input.height, "WebP");
    if (!surface) return nullptr;
    const int stride = cairo_image_surface_get_stride(surface);
    config.output.colorspace = MODE_bgrA;
    // libwebp writes into the surface's own memory, within the stride and size given below, and
    // WebPFreeDecBuffer leaves that memory alone, so the surface stays valid for finish.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = cairo_image_surface_get_data(surface);
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(config.input.height);
    const bool ok = WebPDecode(bytes.data(), bytes.size(), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return finish(surface, ok);
}

} // namespace ui::ImageDecoder
