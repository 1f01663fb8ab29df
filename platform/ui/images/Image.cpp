/*
 * Builds pictures from encoded bytes, files, raw pixels, a flat colour or a symbol name, and turns
 * them back into pixels, PNG or JPEG. Bundle lookups run from named() through fromFile() to
 * fromData(), and a failure comes back as null. The tint and rendering mode methods change a copy
 * that shares the same content, while resized() paints a new bitmap. Exports read a plain bitmap
 * directly and otherwise draw the content into a temporary surface first. The resources folder
 * override is process-wide and guarded by a mutex.
 */
#include "platform/ui/images/Image.h"

#include "platform/ui/images/ImageContent.h"
#include "platform/ui/images/ImageDecoder.h"
#include "platform/ui/images/SymbolImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace ui {

namespace {

// Held for each access to the path behind resourcesOverride(), which hands out a bare reference
// and does no locking itself.
std::mutex resourcesMutex;
std::filesystem::path& resourcesOverride() {
    static std::filesystem::path path;
    return path;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path programDirectory() {
    // With an error_code a failed read_symlink does not throw; the current directory then stands
    // in for the program's.
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : exe.parent_path();
}

// The image's bitmap when it is drawn as it is (in its own colours); else null.
const BitmapContent* bitmapAsItIs(const Image& image) {
    auto* bitmap = dynamic_cast<const BitmapContent*>(&image.content());
    return bitmap && !image.paletteColor() ? bitmap : nullptr;
}

// The image drawn at its scale into a new ARGB32 surface (the caller owns the reference).
cairo_surface_t* rasterised(const Image& image) {
    const core::Size pixelSize = image.content().pixelSize();
    // A 10.2 pixel side gets an 11 pixel surface, and an empty one still gets 1. The drawing below
    // keeps the unrounded size, so rounding up does not stretch the picture.
    const int width = std::max(1, static_cast<int>(std::ceil(pixelSize.width)));
    const int height = std::max(1, static_cast<int>(std::ceil(pixelSize.height)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    image.content().draw(cr, core::Rect(0, 0, pixelSize.width, pixelSize.height), image.paletteColor());
    cairo_destroy(cr);
    return surface;
}

} // namespace

std::shared_ptr<Image> Image::fromData(std::span<const std::uint8_t> bytes, double scale) {
    return fromData(bytes, scale, core::Size{});
}

std::shared_ptr<Image> Image::fromData(std::span<const std::uint8_t> bytes, double scale, core::Size pixels) {
    // Rounds up and caps before the cast to int: 99.2 gives 100 and 50000 gives 32767. Zero,
    // negative and NaN lengths give 0, which is also what the overload without a pixel size
    // passes.
    const auto side = [](double length) { return length > 0 ? static_cast<int>(std::min(std::ceil(length), 32767.0)) : 0; };
    double reduction = 1;
    cairo_surface_t* surface = ImageDecoder::decode(bytes, {side(pixels.width), side(pixels.height)}, &reduction);
    if (!surface) return nullptr;
    // Must come before the multiplication: a scale of 0 would make the product 0, and the
    // constructor's fallback to 1 would then lose the reduction.
    if (scale <= 0) scale = 1;
    // size() divides pixels by scale, so both must shrink together. An 800 pixel side at scale 2
    // is 400 points; decoded to 400 pixels with a reduction of 0.5, it gets scale 1 and stays 400
    // points.
    return std::make_shared<Image>(std::make_shared<BitmapContent>(surface), scale * reduction);
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path, double scale) {
    auto bytes = readFile(path);
    if (!bytes) return nullptr;
    return fromData(*bytes, scale);
}

std::shared_ptr<Image> Image::fromPixels(const PixelBuffer& pixels, double scale) {
    if (pixels.isEmpty()) return nullptr;
    auto content = BitmapContent::fromPixels(pixels);
    if (!content) return nullptr;
    return std::make_shared<Image>(std::move(content), scale);
}

std::shared_ptr<Image> Image::fromColor(const Color& color, core::Size size) {
    // The image is made at scale 1, so a fractional size grows: 10.5 points wide becomes 11.
    const int width = std::max(1, static_cast<int>(std::ceil(size.width)));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height)));
    PixelBuffer pixels(width, height);
    // Clamped first so the cast cannot wrap: 1.2 gives 255, and 0.5 gives 128.
    const auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const PixelBuffer::Rgba value{channel(color.red()), channel(color.green()), channel(color.blue()),
                                  channel(color.alpha())};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.setPixel(x, y, value);
    return fromPixels(pixels, 1);
}

void Image::setResourcesDirectory(std::filesystem::path directory) {
    std::lock_guard lock(resourcesMutex);
    resourcesOverride() = std::move(directory);
}

std::filesystem::path Image::resourcesDirectory() {
    {
        // The path is copied out under the lock, which is released before the environment and the
        // file system are consulted.
        std::lock_guard lock(resourcesMutex);
        if (!resourcesOverride().empty()) return resourcesOverride();
    }
    if (const char* source = std::getenv("ORV_SOURCE_DIR"); source && *source)
        return std::filesystem::path(source) / "app" / "Resources";
    return programDirectory() / "Resources";
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    // An asset name, not a path: it never leaves the images folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return nullptr;
    const std::filesystem::path folder = resourcesDirectory() / "Images";
    struct Candidate {
        const char* suffix;
        double scale;
    };
    static constexpr Candidate candidates[] = {{"", 1},          {"@3x.png", 3}, {"@2x.png", 2}, {".png", 1},
                                               {".jpg", 1},      {".jpeg", 1},   {".webp", 1}};
    for (const auto& candidate : candidates) {
        const auto path = folder / (name + candidate.suffix);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // A file that exists but cannot be decoded does not end the search; the next candidate is
        // tried.
        if (auto image = fromFile(path, candidate.scale)) return image;
    }
    return nullptr;
}

std::shared_ptr<Image> Image::systemName(const std::string& name, double pointSize, FontWeight weight) {
    auto image = SymbolImage::make(name, pointSize, weight);
    if (!image) return nullptr;
    // Recorded so that withSymbolConfiguration() can make the symbol again from its name.
    image->symbolName_ = name;
    image->symbolPointSize_ = pointSize;
    image->symbolWeight_ = weight;
    return image;
}

std::shared_ptr<Image> Image::withSymbolConfiguration(double pointSize, FontWeight weight) const {
    // The name alone is not enough: resized() keeps it on an image whose content is now a bitmap.
    auto symbol = symbolName_.empty() || !isSymbol() ? nullptr : systemName(symbolName_, pointSize, weight);
    if (!symbol) return std::make_shared<Image>(*this);
    symbol->mode_ = mode_;
    symbol->paletteColor_ = paletteColor_;
    return symbol;
}

// size() divides by the scale, so zero, negative and NaN become 1 here.
Image::Image(std::shared_ptr<const ImageContent> content, double scale, RenderingMode mode)
    : content_(std::move(content)), scale_(scale > 0 ? scale : 1), mode_(mode) {}

core::Size Image::size() const {
    const core::Size pixels = content_->pixelSize();
    return {pixels.width / scale_, pixels.height / scale_};
}

bool Image::isSymbol() const { return content_->isSymbol(); }

bool Image::isTemplate() const {
    // A palette colour wins over the rendering mode, even AlwaysTemplate.
    if (paletteColor_) return false;
    return mode_ == RenderingMode::AlwaysTemplate || (mode_ == RenderingMode::Automatic && isSymbol());
}

std::shared_ptr<Image> Image::withRenderingMode(RenderingMode mode) const {
    auto copy = std::make_shared<Image>(*this);
    copy->mode_ = mode;
    return copy;
}

std::shared_ptr<Image> Image::withTintColor(const Color& color) const {
    auto copy = std::make_shared<Image>(*this);
    copy->paletteColor_ = color;
    return copy;
}

std::shared_ptr<Image> Image::resized(core::Size size) const {
    const int width = std::max(1, static_cast<int>(std::lround(size.width * scale_)));
    const int height = std::max(1, static_cast<int>(std::lround(size.height * scale_)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The palette colour is painted into the pixels here, and the new image is made without one.
    content_->draw(cr, core::Rect(0, 0, width, height), paletteColor_);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = std::make_shared<Image>(std::make_shared<BitmapContent>(surface), scale_, mode_);
    image->symbolName_ = symbolName_;
    image->symbolPointSize_ = symbolPointSize_;
    image->symbolWeight_ = symbolWeight_;
    return image;
}

PixelBuffer Image::pixels() const {
    if (const BitmapContent* bitmap = bitmapAsItIs(*this)) return bitmap->pixels();
    // The surface's reference is handed to the BitmapContent; jpegData() keeps the raw surface and
    // has to destroy it itself.
    BitmapContent raster(rasterised(*this));
    return raster.pixels();
}

std::vector<std::uint8_t> Image::pngData() const {
    auto content = BitmapContent::fromPixels(pixels());
    std::vector<std::uint8_t> out;
    if (!content) return out;
    cairo_surface_write_to_png_stream(
        content->surface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Cairo may deliver the PNG in several pieces, so each is appended to the vector
            // passed as closure.
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
    // The outer clamp lifts 0 to 1: a quality of 0 encodes at 1, 0.8 at 80, and anything above 1
    // at 100.
    const int q = std::clamp(static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), 1, 100);
    // A decoded picture is encoded from its own pixels, as they are: no copy of them is made.
    if (const BitmapContent* bitmap = bitmapAsItIs(*this)) return ImageDecoder::encodeJpeg(bitmap->surface(), q);
    cairo_surface_t* surface = rasterised(*this);
    std::vector<std::uint8_t> jpeg = ImageDecoder::encodeJpeg(surface, q);
    cairo_surface_destroy(surface);
    return jpeg;
}

} // namespace ui
