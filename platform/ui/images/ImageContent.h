#pragma once

// Internal to the drawing code: what an Image holds and how it draws itself with Cairo.

#include <cairo.h>

#include <memory>
#include <optional>

#include "platform/core/Geometry.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/drawing/PixelBuffer.h"

namespace ui {

class ImageContent {
public:
    virtual ~ImageContent() = default;
    // Size in pixels of the picture (points times the image's scale).
    virtual core::Size pixelSize() const = 0;
    // Draws the picture stretched over `rect` (user space of `cr`). With `tint`, only the
    // picture's coverage counts and it is filled with the tint.
    virtual void draw(cairo_t* cr, const core::Rect& rect, const std::optional<Color>& tint) const = 0;
    virtual bool isSymbol() const { return false; }
};

// A decoded picture in a premultiplied ARGB32 surface. Drawn without rotation, it keeps (within a
// shared budget) the copy scaled to the device pixels it last covered, so drawing it again there
// is a plain copy rather than a filtered resampling.
class BitmapContent final : public ImageContent {
public:
    explicit BitmapContent(cairo_surface_t* surface); // takes the reference
    static std::shared_ptr<BitmapContent> fromPixels(const PixelBuffer& pixels);
    ~BitmapContent() override;
    BitmapContent(const BitmapContent&) = delete;
    BitmapContent& operator=(const BitmapContent&) = delete;

    core::Size pixelSize() const override;
    void draw(cairo_t* cr, const core::Rect& rect, const std::optional<Color>& tint) const override;

    cairo_surface_t* surface() const { return surface_; }
    PixelBuffer pixels() const;

private:
    cairo_surface_t* surface_;
};

// Lets go of every scaled copy kept for drawing (they are made again when next drawn): the first
// thing given up when decoded pixels would go over their budget.
void dropScaledCopies();

// Fills a cairo source with a colour, as it is resolved for drawing.
void setSourceColor(cairo_t* cr, const Color& color);

} // namespace ui
