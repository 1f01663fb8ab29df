/*
 * Draws a window into memory through its renderer, hands out the pixels or saves them as a PNG,
 * and lends the general pasteboard a clipboard meanwhile.
 */
#include "platform/host/HeadlessHost.h"

#include "platform/ui/images/Image.h"
#include "platform/ui/system/Pasteboard.h"

#include <fstream>

namespace ui {

HeadlessHost::HeadlessHost(Size size, double scale)
    : window_(std::make_shared<Window>(Rect({0, 0}, size))), renderer_(scale) {
    Pasteboard::general().setBridge(&clipboard_);
}

HeadlessHost::~HeadlessHost() {
    // Another bridge may have been set since construction, so only this host's own is cleared,
    // before the clipboard it points to is destroyed.
    if (Pasteboard::general().bridge() == &clipboard_) Pasteboard::general().setBridge(nullptr);
}

void HeadlessHost::prepareFirstFrame() { renderer_.prepare(window_->bounds().size); }

std::vector<Rect> HeadlessHost::renderFrame() { return renderer_.renderFrame(*window_); }

PixelBuffer HeadlessHost::pixels() const { return renderer_.pixels(); }

std::expected<void, std::string> HeadlessHost::writePng(const std::filesystem::path& path) {
    renderFrame();
    auto image = Image::fromPixels(pixels(), scale());
    if (!image) return std::unexpected("the window has no size to draw");
    const auto png = image->pngData();
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    // Checked after close(), which flushes the last bytes: a failed open (as when the folder could
    // not be made), write or flush all show here.
    if (!out) return std::unexpected("cannot write " + path.string());
    return {};
}

} // namespace ui
