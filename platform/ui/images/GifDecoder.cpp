// The first frame of a GIF through giflib, read record by record (never the whole animation)
// and drawn onto a transparent canvas of the logical screen's size.
#include "platform/ui/images/ImageDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ui::ImageDecoder {

namespace {

struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t count = std::min<std::size_t>(length > 0 ? static_cast<std::size_t>(length) : 0,
                                                    source->bytes.size() - source->offset);
    std::memcpy(out, source->bytes.data() + source->offset, count);
    source->offset += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Skips extensions up to the first image, keeping the transparent colour its control block names.
bool skipToImage(GifFileType* gif, int& transparent) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return true;
        if (type != EXTENSION_RECORD_TYPE) return false; // the file ends without an image
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
}

// Frame rows in the order the file stores them: four passes when interlaced.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

} // namespace

cairo_surface_t* decodeGif(std::span<const std::uint8_t> bytes) {
    GifSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, readGif, &error));
    if (!gif) return nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
    if (!skipToImage(gif.get(), transparent) || DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;
    const GifImageDesc frame = gif->Image;
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // The frame is read in full even where it falls off the canvas, so it is held to the limits too.
    if (!colors || !accepts(frame.Width, frame.Height, "GIF")) return nullptr;
    const long long width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const long long height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    cairo_surface_t* surface = makeSurface(width, height, "GIF");
    if (!surface) return nullptr;

    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (const int row : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return finish(surface, false);
        const long long y = static_cast<long long>(frame.Top) + row;
        if (y >= height) continue;
        auto* out = reinterpret_cast<std::uint32_t*>(data + stride * y);
        for (int x = 0; x < frame.Width && frame.Left + x < width; ++x) {
            const int index = line[static_cast<std::size_t>(x)];
            if (index == transparent || index >= colors->ColorCount) continue;
            const GifColorType& c = colors->Colors[index];
            out[frame.Left + x] = 0xff000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
    }
    return finish(surface, true);
}

} // namespace ui::ImageDecoder
