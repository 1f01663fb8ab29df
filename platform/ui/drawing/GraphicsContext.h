#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/text/Font.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Image;
class TextLayout;
enum class ContentMode;

// The drawing surface a view's draw() and the renderer paint on. Coordinates are points; the
// context maps them to pixels at its scale. State (transform, clip, colours, line style, alpha)
// is saved and restored in pairs.
class GraphicsContext {
public:
    // Draws into `cr`, which the caller owns; `scale` is the pixels per point already applied.
    GraphicsContext(cairo_t* cr, double scale);
    // Makes an ARGB32 image surface of `width` x `height` pixels, transparent, whose reference the
    // caller takes.
    using SurfaceMaker = cairo_surface_t* (*)(int width, int height);
    // An offscreen picture of `size` points at `scale` pixels per point, transparent to begin with:
    // Cairo's own image surface, or the one `makeSurface` makes.
    GraphicsContext(Size size, double scale, SurfaceMaker makeSurface = nullptr);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    cairo_t* cairo() const;
    double scale() const;
    UserInterfaceStyle userInterfaceStyle() const;
    void setUserInterfaceStyle(UserInterfaceStyle style);

    void save();
    void restore();

    void translate(double x, double y);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& transform);
    // Points to device pixels.
    AffineTransform currentTransform() const;

    void clip(const Rect& rect);
    // Only the corners in `corners` (RectCorner bits) are rounded.
    void clip(const Rect& rect, double cornerRadius, unsigned corners);
    void clip(const BezierPath& path, bool evenOdd = false);
    // The clip's bounds in the current coordinates.
    Rect clipBounds() const;

    // Multiplies everything drawn from now on (until restore).
    void setAlpha(double alpha);
    double alpha() const;
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(std::vector<double> lengths, double phase = 0);

    void fill(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void fill(const BezierPath& path, bool evenOdd = false);
    // Uses the context's line style; `useLineStyle` false takes the path's own width/cap/join.
    void stroke(const BezierPath& path, bool useContextLineStyle = true);
    void stroke(const Rect& rect);
    // Makes `rect` fully transparent.
    void clear(const Rect& rect);

    // `locations` in 0...1 (empty: evenly spread). Paints the current clip.
    void drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point start,
                            Point end);
    void drawRadialGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point startCenter,
                            double startRadius, Point endCenter, double endRadius);
    // Makes what is already drawn inside `rect` transparent along the line from `clear` (gone
    // entirely) to `kept` (untouched); inside a transparency layer it fades that layer's drawing only.
    void fadeOut(const Rect& rect, Point clear, Point kept);

    // Draws `image` into `rect` placed by `mode`; a template image fills with `tint` (its own
    // colours when none is given).
    void drawImage(const Image& image, const Rect& rect, ContentMode mode, const std::optional<Color>& tint = {});
    void drawImage(const Image& image, const Rect& rect);
    // Where `mode` puts content of `contentSize` in `bounds`.
    static Rect contentRect(ContentMode mode, Size contentSize, const Rect& bounds);

    void drawText(const TextLayout& layout, const Rect& rect);
    void drawText(const std::string& text, Point origin, const Font& font, const Color& color);

    // Everything drawn until endTransparencyLayer is composited once, with `alpha`.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha = 1);

    // The offscreen picture so far (empty for a context that draws into another's surface).
    PixelBuffer pixels() const;
    std::shared_ptr<Image> makeImage() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
