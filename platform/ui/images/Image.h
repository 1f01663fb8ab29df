#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/text/Font.h"

namespace ui {

class ImageContent;

// An immutable picture: a decoded bitmap at a scale, a flat colour, or a system symbol drawn as a
// glyph. Images are shared (std::shared_ptr<Image>); a factory that cannot make one returns null,
// which views treat as "no image".
class Image {
public:
    enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    // PNG, JPEG, GIF (first frame) or WebP bytes; null when the bytes are none of those, broken,
    // or do not fit in the budget of decoded pixels.
    static std::shared_ptr<Image> fromData(std::span<const std::uint8_t> bytes, double scale = 1);
    // The same, decoded no larger than needed to cover `pixels` (the device pixels it is shown on):
    // a larger picture keeps its size in points with fewer pixels (a higher scale).
    static std::shared_ptr<Image> fromData(std::span<const std::uint8_t> bytes, double scale, core::Size pixels);
    static std::shared_ptr<Image> fromFile(const std::filesystem::path& path, double scale = 1);
    // Straight RGBA pixels at `scale` pixels per point.
    static std::shared_ptr<Image> fromPixels(const PixelBuffer& pixels, double scale = 1);
    // A picture of `size` points filled with `color`.
    static std::shared_ptr<Image> fromColor(const Color& color, core::Size size = {1, 1});
    // An image of the app's bundle (Resources/Images): "name", "name@3x.png", "name@2x.png",
    // "name.png", "name.jpg", "name.jpeg" or "name.webp", first found; null when none is there.
    static std::shared_ptr<Image> named(const std::string& name);
    // A system symbol; null for a name the symbol table does not know.
    static std::shared_ptr<Image> systemName(const std::string& name, double pointSize = 17,
                                             FontWeight weight = FontWeight::Regular);

    // Where named() looks. By default: $ORV_SOURCE_DIR/app/Resources when set, else the Resources
    // folder beside the program.
    static void setResourcesDirectory(std::filesystem::path directory);
    static std::filesystem::path resourcesDirectory();

    explicit Image(std::shared_ptr<const ImageContent> content, double scale = 1,
                   RenderingMode mode = RenderingMode::Automatic);

    core::Size size() const;
    double scale() const { return scale_; }
    RenderingMode renderingMode() const { return mode_; }
    // Template images draw in the tint colour of their view, ignoring their own colours; symbols are
    // templates unless made original or given a palette colour.
    bool isTemplate() const;
    bool isSymbol() const;
    const std::optional<Color>& paletteColor() const { return paletteColor_; }
    // The system symbol this image was made from ("heart.fill"), kept through tinting, rendering
    // modes, resizing and reconfiguring; empty for other images. Tests read what a view shows here.
    const std::string& symbolName() const { return symbolName_; }
    // For symbols: the point size and weight they were made at.
    double symbolPointSize() const { return symbolPointSize_; }
    FontWeight symbolWeight() const { return symbolWeight_; }

    std::shared_ptr<Image> withRenderingMode(RenderingMode mode) const;
    // The image in one fixed colour (a symbol's palette colour); drawn as it is, not tinted.
    std::shared_ptr<Image> withTintColor(const Color& color) const;
    // A bitmap of `size` points at this image's scale with the picture stretched to fill it.
    std::shared_ptr<Image> resized(core::Size size) const;
    // The same symbol at another point size and weight, keeping rendering mode and colour; a
    // picture that is no symbol comes back unchanged.
    std::shared_ptr<Image> withSymbolConfiguration(double pointSize, FontWeight weight = FontWeight::Regular) const;

    // The picture rasterised at its scale (a template in its own colours).
    PixelBuffer pixels() const;
    std::vector<std::uint8_t> pngData() const;
    // `quality` in 0...1 as on the phone; clamped.
    std::vector<std::uint8_t> jpegData(double quality) const;

    const ImageContent& content() const { return *content_; }

private:
    std::shared_ptr<const ImageContent> content_;
    double scale_ = 1;
    RenderingMode mode_ = RenderingMode::Automatic;
    std::optional<Color> paletteColor_;
    std::string symbolName_;
    double symbolPointSize_ = 0;
    FontWeight symbolWeight_ = FontWeight::Regular;
};

} // namespace ui
