#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "platform/ui/drawing/PixelBuffer.h"

namespace ui {

class View;

// Lays out and draws `view` (a window, or any view at its own bounds) as it looks at the current
// clock instant, at `scale` pixels per point.
PixelBuffer renderPixels(View& view, double scale = 3);

// The same, also written as a PNG at `path` (parent folders are made). The error says why the
// file could not be written.
std::expected<PixelBuffer, std::string> snapshot(View& view, const std::filesystem::path& path, double scale = 3);

// Writes pixels drawn before (by renderPixels) as a PNG at `path`, as snapshot() does.
std::expected<void, std::string> writeSnapshot(const PixelBuffer& pixels, const std::filesystem::path& path);

} // namespace ui
