#include "platform/render/Snapshot.h"

#include "platform/render/LayerRenderer.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"

#include <fstream>

namespace ui {

PixelBuffer renderPixels(View& view, double scale) {
    view.layoutIfNeeded();
    GraphicsContext context(view.bounds().size, scale);
    LayerRenderer::drawContentOf(view.layer(), context);
    return context.pixels();
}

std::expected<PixelBuffer, std::string> snapshot(View& view, const std::filesystem::path& path, double scale) {
    PixelBuffer pixels = renderPixels(view, scale);
    auto image = Image::fromPixels(pixels, scale);
    if (!image) return std::unexpected("the view has no size to draw");
    const std::vector<std::uint8_t> png = image->pngData();
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (error) return std::unexpected("cannot make " + path.parent_path().string() + ": " + error.message());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) return std::unexpected("cannot write " + path.string());
    return pixels;
}

} // namespace ui
