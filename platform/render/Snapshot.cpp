#include "platform/render/Snapshot.h"

#include "platform/render/LayerRenderer.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/views/View.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <memory>

namespace ui {

namespace {

// Writes `pixels` as they are (straight RGBA, 8 bits a channel) to `path`. Snapshots are written
// often and looked at rarely, so zlib's fastest level and one row filter (each row less the one
// above, where libpng would try all five on every row): the file is a little larger, the pixels
// the same.
std::expected<void, std::string> writePng(const PixelBuffer& pixels, const std::filesystem::path& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return std::unexpected("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected("cannot encode " + path.string());
    }
    // libpng reports its errors by longjmp; nothing here needs unwinding past this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::unexpected("cannot write " + path.string());
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width()), static_cast<png_uint_32>(pixels.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
    const png_byte* row = pixels.bytes().data();
    for (int y = 0; y < pixels.height(); ++y, row += rowBytes) png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) return std::unexpected("cannot write " + path.string());
    return {};
}

} // namespace

PixelBuffer renderPixels(View& view, double scale) {
    view.layoutIfNeeded();
    GraphicsContext context(view.bounds().size, scale);
    LayerRenderer::drawContentOf(view.layer(), context);
    return context.pixels();
}

std::expected<void, std::string> writeSnapshot(const PixelBuffer& pixels, const std::filesystem::path& path) {
    if (pixels.isEmpty()) return std::unexpected("the view has no size to draw");
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (error) return std::unexpected("cannot make " + path.parent_path().string() + ": " + error.message());
    return writePng(pixels, path);
}

std::expected<PixelBuffer, std::string> snapshot(View& view, const std::filesystem::path& path, double scale) {
    PixelBuffer pixels = renderPixels(view, scale);
    if (auto written = writeSnapshot(pixels, path); !written) return std::unexpected(written.error());
    return pixels;
}

} // namespace ui
