/*
 * Draws paths, gradients, images and text through a cairo context, either one handed in or one
 * created over a surface held here. Cairo keeps the matrix, clip and line settings, while a
 * parallel stack keeps the opacity and the fill and stroke colours, so save and restore must move
 * both together. Colours stay dynamic in that stack and are resolved when something is drawn, so a
 * change of style also reaches colours set earlier. Images, text and transparency layers can pass
 * through a temporary cairo group, which lets one opacity apply to the finished result.
 */
#include "platform/ui/drawing/GraphicsContext.h"

#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContent.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/views/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ui {

namespace {

// Adds to cairo's current path without clearing it, so callers start with cairo_new_path.
// Coordinates are taken in the user space in effect during the call.
void addPath(cairo_t* cr, const BezierPath& path) {
    Point current;
    for (const auto& e : path.elements()) {
        using Kind = BezierPath::Element::Kind;
        switch (e.kind) {
        case Kind::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case Kind::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case Kind::QuadCurveTo: {
            // A quadratic is the cubic with controls two thirds of the way to its control point.
            const Point c = e.points[0], end = e.points[1];
            // From (0, 0) to (60, 0) with the control point (30, 30), the cubic controls are (20,
            // 20) and (40, 20).
            cairo_curve_to(cr, current.x + 2.0 / 3 * (c.x - current.x), current.y + 2.0 / 3 * (c.y - current.y),
                           end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
            current = end;
            break;
        }
        case Kind::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            current = e.points[2];
            break;
        case Kind::Close: cairo_close_path(cr); break;
        }
    }
}

cairo_line_cap_t cairoCap(LineCap cap) {
    switch (cap) {
    case LineCap::Butt: return CAIRO_LINE_CAP_BUTT;
    case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    }
    // Reached only by a value outside the enum; the default cap stands in.
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoJoin(LineJoin join) {
    switch (join) {
    case LineJoin::Miter: return CAIRO_LINE_JOIN_MITER;
    case LineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    }
    return CAIRO_LINE_JOIN_MITER;
}

// The components read here are those of the light value, so the colours must be resolved for the
// style beforehand.
void addGradientStops(cairo_pattern_t* pattern, const std::vector<Color>& colors, const std::vector<double>& locations,
                      double alpha) {
    const std::size_t n = colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Without usable locations the stops are spread evenly: three colours fall at 0, 0.5 and
        // 1. A single colour sits at 0, which avoids dividing by zero.
        double offset = n == 1 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1);
        // Locations count only when there is one for each colour; a list of another length is
        // ignored as a whole.
        if (locations.size() == n) offset = std::clamp(locations[i], 0.0, 1.0);
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red(), c.green(), c.blue(), c.alpha() * alpha);
    }
}

// Paints `gradient`, an axial gradient from `start` to `end` in user space, when its colour changes
// only from one row of pixels to the next (start and end one above the other, in a space neither
// rotated nor skewed) and it is opaque: every row is then one colour, so the gradient is evaluated
// once per row, down a column one pixel wide, and each run of rows of one colour is filled with it.
// The pixels are those painting the gradient itself gives, at a fraction of the cost over a whole
// screen. False, having painted nothing, when the gradient or the clip is not such a one, or the
// rows change colour too often for the fills to gain.
bool paintRowGradient(cairo_t* cr, cairo_pattern_t* gradient, Point start, Point end) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || start.x != end.x || start.y == end.y) return false;
    // Inside a pushed group the paint lands on the group's surface, so scale and offset are read
    // from that one.
    cairo_surface_t* target = cairo_get_group_target(cr);
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);

    // The pixels the paint reaches: a clip of one rectangle on whole pixels only, as a clip that
    // covers part of a pixel blends a fill's colour another way than the gradient's.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    // Cairo reports a failed status for a clip that rectangles cannot express, such as a rounded
    // one, and an empty clip has no rectangles. Both end the attempt, but the list must be
    // destroyed first.
    const bool oneRectangle = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (oneRectangle) {
        const cairo_rectangle_t& box = clip->rectangles[0];
        x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    }
    cairo_rectangle_list_destroy(clip);
    if (!oneRectangle) return false;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // A matrix with a negative scale swaps the edges, hence the ordering before rounding. An edge
    // at 100.0000001 counts as being on a pixel, one at 100.5 does not.
    const double left = std::round(std::min(x0, x1)), right = std::round(std::max(x0, x1));
    const double top = std::round(std::min(y0, y1)), bottom = std::round(std::max(y0, y1));
    constexpr double onPixelEdge = 1e-6;
    for (const auto& [edge, at] : {std::pair{left, std::min(x0, x1)}, std::pair{right, std::max(x0, x1)},
                                   std::pair{top, std::min(y0, y1)}, std::pair{bottom, std::max(y0, y1)}}) {
        if (std::abs(edge - at) > onPixelEdge) return false;
    }
    // The shift is done before the comparison, so the limit is 32768 rows.
    if (right - left < 1 || bottom - top < 1 || bottom - top > 1 << 15) return false;
    const int rows = static_cast<int>(bottom - top);

    // The column: its pixel (0, j) stands where the target's pixel (left, top + j) does, under the
    // same user space, so the gradient is evaluated at the same places.
    cairo_surface_t* column = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, rows);
    // Cairo signals failure with an error surface instead of null, and that surface is released
    // like any other.
    if (cairo_surface_status(column) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(column);
        return false;
    }
    cairo_surface_set_device_scale(column, scaleX, scaleY);
    cairo_surface_set_device_offset(column, offsetX - left, offsetY - top);
    cairo_t* down = cairo_create(column);
    // The matrix has to be in place before the source is set, because cairo ties a pattern to the
    // user space in effect at that moment.
    cairo_set_matrix(down, &m);
    cairo_set_source(down, gradient);
    cairo_set_operator(down, CAIRO_OPERATOR_SOURCE);
    cairo_paint(down);
    cairo_destroy(down);
    // Pending drawing must reach memory before the bytes are read directly.
    cairo_surface_flush(column);
    const unsigned char* data = cairo_image_surface_get_data(column);
    const int stride = cairo_image_surface_get_stride(column);
    const auto pixel = [&](int row) {
        std::uint32_t value;
        // Rows are a stride apart, whatever the width. A pixel in this format is one 32-bit word
        // in native byte order with alpha in the top eight bits, so reading it whole lets the
        // shifts below work on any machine.
        std::memcpy(&value, data + static_cast<std::ptrdiff_t>(row) * stride, sizeof value);
        return value;
    };

    // Each run wants a fill of its own, worth it only while runs cover a few hundred pixels each;
    // a translucent row would be blended from a colour rounded another way than the gradient's.
    int runs = 1;
    for (int row = 0; row < rows; ++row) {
        if (pixel(row) >> 24 != 0xff) {
            cairo_surface_destroy(column);
            return false;
        }
        if (row > 0 && pixel(row) != pixel(row - 1)) ++runs;
    }
    constexpr double pixelsPerRun = 256;
    // With 800 rows of 800 different colours, an area 400 pixels wide passes (204800 against
    // 320000), while one 200 wide (against 160000) is left to the ordinary gradient.
    if (runs * pixelsPerRun > (right - left) * rows) {
        cairo_surface_destroy(column);
        return false;
    }

    // Rows in the target's pixels, the clip and operator as they stand.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    const auto fillRows = [&](int from, int to, std::uint32_t argb) {
        // Cairo stores colours multiplied by alpha, but these rows are known to be opaque, so the
        // channels can be used as they are.
        cairo_set_source_rgb(cr, ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0);
        cairo_rectangle(cr, (left - offsetX) / scaleX, (top + from - offsetY) / scaleY, (right - left) / scaleX,
                        (to - from) / scaleY);
        cairo_fill(cr);
    };
    int from = 0;
    for (int row = 1; row <= rows; ++row) {
        // The loop goes one step past the last row to fill the final run, and the end test comes
        // first so that no pixel beyond the column is read. Rows of colours A, A, B give fills 0
        // to 2 and 2 to 3.
        if (row == rows || pixel(row) != pixel(from)) {
            fillRows(from, row, pixel(from));
            from = row;
        }
    }
    cairo_restore(cr);
    cairo_surface_destroy(column);
    return true;
}

} // namespace

class GraphicsContext::Impl {
public:
    // The part of the drawing state that cairo does not keep for this class; one entry for each
    // open save, plus the base entry.
    struct State {
        double alpha = 1;
        Color fill = Color::black();
        Color stroke = Color::black();
    };

    cairo_t* cr = nullptr;
    // Set only when this object made the context itself. It also decides whether the destructor
    // releases the context; a context handed in stays with its owner.
    cairo_surface_t* ownedSurface = nullptr;
    double scale = 1;
    UserInterfaceStyle style = UserInterfaceStyle::Light;
    // Starts with one entry, and restore refuses to remove the last, so taking the top is valid at
    // any time.
    std::vector<State> states{State{}};

    State& state() { return states.back(); }
    Color resolved(const Color& c) const { return c.resolved(style); }

    void setSource(const Color& color) {
        const Color c = resolved(color);
        // The colour's own alpha and the current opacity multiply: 0.5 under an opacity of 0.4
        // paints at 0.2.
        cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * state().alpha);
    }

    ~Impl() {
        if (ownedSurface) {
            cairo_destroy(cr);
            cairo_surface_destroy(ownedSurface);
        }
    }
};

// The context is borrowed and must outlive this object. The scale is only recorded, with 1 in
// place of zero or less; the matrix is left as the caller set it, unlike in the constructor below.
GraphicsContext::GraphicsContext(cairo_t* cr, double scale) : impl_(std::make_unique<Impl>()) {
    impl_->cr = cr;
    impl_->scale = scale > 0 ? scale : 1;
}

GraphicsContext::GraphicsContext(Size size, double scale, SurfaceMaker makeSurface) : impl_(std::make_unique<Impl>()) {
    impl_->scale = scale > 0 ? scale : 1;
    // Partial pixels round up, so 33.4 points at scale 2 need 67 pixels. The tolerance keeps a
    // product a hair above a whole number from adding one, and an empty size still gets a one
    // pixel surface.
    const int width = std::max(1, static_cast<int>(std::ceil(size.width * impl_->scale - 1e-9)));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height * impl_->scale - 1e-9)));
    // A surface from the maker is taken over just like one created here and is destroyed along
    // with this object.
    impl_->ownedSurface =
        makeSurface ? makeSurface(width, height) : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    impl_->cr = cairo_create(impl_->ownedSurface);
    // From here on callers draw in points, and cairo maps them to the surface's pixels.
    cairo_scale(impl_->cr, impl_->scale, impl_->scale);
}

GraphicsContext::~GraphicsContext() = default;

cairo_t* GraphicsContext::cairo() const { return impl_->cr; }
double GraphicsContext::scale() const { return impl_->scale; }
UserInterfaceStyle GraphicsContext::userInterfaceStyle() const { return impl_->style; }

void GraphicsContext::setUserInterfaceStyle(UserInterfaceStyle style) {
    impl_->style = style == UserInterfaceStyle::Unspecified ? UserInterfaceStyle::Light : style;
}

void GraphicsContext::save() {
    cairo_save(impl_->cr);
    // The new entry starts as a copy of the current one, so opacity and colours carry on until
    // changed. push_back allows its argument to be an element of the same vector, even when it has
    // to grow.
    impl_->states.push_back(impl_->state());
}

void GraphicsContext::restore() {
    if (impl_->states.size() <= 1) return; // unbalanced restore: nothing saved to go back to
    cairo_restore(impl_->cr);
    impl_->states.pop_back();
}

void GraphicsContext::translate(double x, double y) { cairo_translate(impl_->cr, x, y); }
void GraphicsContext::scaleBy(double sx, double sy) {
    if (sx == 0 || sy == 0) return; // a singular map would break the cairo context for good
    cairo_scale(impl_->cr, sx, sy);
}
void GraphicsContext::rotate(double radians) { cairo_rotate(impl_->cr, radians); }

void GraphicsContext::concat(const AffineTransform& t) {
    // A map that cannot be inverted would put cairo into a lasting error state, so it is dropped
    // and the matrix stays as it was.
    if (!t.isInvertible()) return;
    cairo_matrix_t m;
    // Cairo takes xx, yx, xy, yy, x0, y0 in this order; currentTransform reads them back in the
    // same order, and the two must agree.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(impl_->cr, &m);
}

AffineTransform GraphicsContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(impl_->cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void GraphicsContext::clip(const Rect& rect) {
    // Anything left in cairo's current path would otherwise become part of the clip.
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // Cairo intersects the new clip with the present one, so an area once cut away comes back only
    // through restore.
    cairo_clip(impl_->cr);
}

void GraphicsContext::clip(const Rect& rect, double cornerRadius, unsigned corners) {
    if (cornerRadius <= 0 || corners == 0) return clip(rect);
    clip(BezierPath::roundedRect(rect, corners, {cornerRadius, cornerRadius}));
}

void GraphicsContext::clip(const BezierPath& path, bool evenOdd) {
    cairo_new_path(impl_->cr);
    addPath(impl_->cr, path);
    cairo_set_fill_rule(impl_->cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(impl_->cr);
    // The rule is put back because the rectangle versions of clip and fill do not set one
    // themselves.
    cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
}

Rect GraphicsContext::clipBounds() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(impl_->cr, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Replaces the opacity of the current state and does not multiply it: 0.5 followed by 0.8 gives
// 0.8. Only a transparency layer combines its opacity with the one outside.
void GraphicsContext::setAlpha(double alpha) { impl_->state().alpha = std::clamp(alpha, 0.0, 1.0); }
double GraphicsContext::alpha() const { return impl_->states.back().alpha; }
void GraphicsContext::setFillColor(const Color& color) { impl_->state().fill = color; }
void GraphicsContext::setStrokeColor(const Color& color) { impl_->state().stroke = color; }
void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(impl_->cr, std::max(0.0, width)); }
void GraphicsContext::setLineCap(LineCap cap) { cairo_set_line_cap(impl_->cr, cairoCap(cap)); }
void GraphicsContext::setLineJoin(LineJoin join) { cairo_set_line_join(impl_->cr, cairoJoin(join)); }

void GraphicsContext::setLineDash(std::vector<double> lengths, double phase) {
    // Cairo refuses (and stays broken after) negative lengths or an all-zero pattern.
    const bool valid = std::all_of(lengths.begin(), lengths.end(), [](double v) { return v >= 0; }) &&
                       std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    // An empty list turns dashing off, so an unusable pattern gives a solid line.
    if (!valid) lengths.clear();
    cairo_set_dash(impl_->cr, lengths.data(), static_cast<int>(lengths.size()), phase);
}

void GraphicsContext::fill(const Rect& rect) {
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    impl_->setSource(impl_->state().fill);
    cairo_fill(impl_->cr);
}

void GraphicsContext::fillEllipse(const Rect& rect) { fill(BezierPath::ovalIn(rect)); }

void GraphicsContext::fill(const BezierPath& path, bool evenOdd) {
    cairo_new_path(impl_->cr);
    addPath(impl_->cr, path);
    cairo_set_fill_rule(impl_->cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    impl_->setSource(impl_->state().fill);
    cairo_fill(impl_->cr);
    cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
}

void GraphicsContext::stroke(const BezierPath& path, bool useContextLineStyle) {
    cairo_t* cr = impl_->cr;
    // The path's own line style and the stroke colour are set within this save, so the context's
    // settings survive the call.
    cairo_save(cr);
    if (!useContextLineStyle) {
        cairo_set_line_width(cr, path.lineWidth);
        cairo_set_line_cap(cr, cairoCap(path.lineCapStyle));
        cairo_set_line_join(cr, cairoJoin(path.lineJoinStyle));
    }
    cairo_new_path(cr);
    addPath(cr, path);
    impl_->setSource(impl_->state().stroke);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void GraphicsContext::stroke(const Rect& rect) { stroke(BezierPath::rect(rect)); }

void GraphicsContext::clear(const Rect& rect) {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    // This operator makes the covered pixels transparent whatever the source, so neither the fill
    // colour nor the opacity matters; the clip still limits it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void GraphicsContext::drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                                         Point start, Point end) {
    if (colors.empty()) return;
    std::vector<Color> resolved;
    for (const auto& c : colors) resolved.push_back(impl_->resolved(c));
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addGradientStops(pattern, resolved, locations, impl_->state().alpha);
    // Beyond the two end points the end colours continue, so the paint fills the whole clip, not
    // just the strip between them.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // A false result means nothing was painted, so the full gradient can follow without doubling.
    // An opacity such as 0.5 makes the rows translucent and leads to this ordinary route.
    if (!paintRowGradient(impl_->cr, pattern, start, end)) {
        cairo_set_source(impl_->cr, pattern);
        cairo_paint(impl_->cr);
    }
    cairo_pattern_destroy(pattern);
}

void GraphicsContext::fadeOut(const Rect& rect, Point clear, Point kept) {
    if (rect.isEmpty()) return;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(clear.x, clear.y, kept.x, kept.y);
    cairo_pattern_add_color_stop_rgba(pattern, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 0, 0);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // What is already drawn keeps the share that the source's alpha leaves over, and the source's
    // colour plays no part. A quarter of the way from `clear` to `kept` the alpha is 0.75, so a
    // quarter of the drawing remains.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void GraphicsContext::drawRadialGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                                         Point startCenter, double startRadius, Point endCenter, double endRadius) {
    if (colors.empty()) return;
    std::vector<Color> resolved;
    for (const auto& c : colors) resolved.push_back(impl_->resolved(c));
    // Negative radii are treated as zero. As with the linear gradient, the colours extend past the
    // circles to cover the clip.
    cairo_pattern_t* pattern = cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                                                           endCenter.x, endCenter.y, std::max(0.0, endRadius));
    addGradientStops(pattern, resolved, locations, impl_->state().alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(impl_->cr, pattern);
    cairo_paint(impl_->cr);
    cairo_pattern_destroy(pattern);
}

Rect GraphicsContext::contentRect(ContentMode mode, Size content, const Rect& b) {
    const double w = content.width, h = content.height;
    const double x = b.origin.x, y = b.origin.y, bw = b.size.width, bh = b.size.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Without a positive width and height there is no aspect ratio to keep, and the divisions
        // below would fail.
        if (w <= 0 || h <= 0) return b;
        const double sx = bw / w, sy = bh / h;
        // For 200 by 100 content in a 100 by 100 box at the origin, fit scales by 0.5 to {0, 25,
        // 100, 50}. Fill scales by 1 to {-50, 0, 200, 100}, which reaches outside the box; nothing
        // here clips it.
        const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return {x + (bw - w * s) / 2, y + (bh - h * s) / 2, w * s, h * s};
    }
    case ContentMode::Center: return {x + (bw - w) / 2, y + (bh - h) / 2, w, h};
    case ContentMode::Top: return {x + (bw - w) / 2, y, w, h};
    case ContentMode::Bottom: return {x + (bw - w) / 2, y + bh - h, w, h};
    case ContentMode::Left: return {x, y + (bh - h) / 2, w, h};
    case ContentMode::Right: return {x + bw - w, y + (bh - h) / 2, w, h};
    case ContentMode::TopLeft: return {x, y, w, h};
    case ContentMode::TopRight: return {x + bw - w, y, w, h};
    case ContentMode::BottomLeft: return {x, y + bh - h, w, h};
    case ContentMode::BottomRight: return {x + bw - w, y + bh - h, w, h};
    }
    return b;
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, ContentMode mode,
                                const std::optional<Color>& tint) {
    const Rect target = contentRect(mode, image.size(), rect);
    if (target.isEmpty()) return;
    std::optional<Color> fillWith;
    // An image's palette colour wins over the tint, and the tint applies only to templates. A
    // template without a tint, or a symbol, falls back to black, and any other image gets no fill
    // colour.
    if (image.paletteColor()) fillWith = impl_->resolved(*image.paletteColor());
    else if (image.isTemplate() && tint) fillWith = impl_->resolved(*tint);
    else if (image.isTemplate() || image.isSymbol()) fillWith = Color::black();
    cairo_t* cr = impl_->cr;
    const double alpha = impl_->state().alpha;
    // Overlapping parts would show through each other if each were faded alone, so the image is
    // drawn into a group that is faded once. At full opacity the group is skipped.
    if (alpha < 1) cairo_push_group(cr);
    image.content().draw(cr, target, fillWith);
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    drawImage(image, rect, ContentMode::ScaleToFill);
}

void GraphicsContext::drawText(const TextLayout& layout, const Rect& rect) {
    const double alpha = impl_->state().alpha;
    if (alpha < 1) cairo_push_group(impl_->cr);
    layout.draw(*this, rect);
    if (alpha < 1) {
        cairo_pop_group_to_source(impl_->cr);
        cairo_paint_with_alpha(impl_->cr, alpha);
    }
}

void GraphicsContext::drawText(const std::string& text, Point origin, const Font& font, const Color& color) {
    TextLayout layout(text, font, color);
    layout.setNumberOfLines(0);
    drawText(layout, Rect(origin, {0, 0}));
}

void GraphicsContext::beginTransparencyLayer() {
    // The save comes before the group, so the outer opacity stays one entry down, where
    // endTransparencyLayer looks for it. Saves made inside the layer must be restored before it
    // ends.
    save();
    cairo_push_group(impl_->cr);
    impl_->state().alpha = 1;
}

void GraphicsContext::endTransparencyLayer(double alpha) {
    cairo_pop_group_to_source(impl_->cr);
    // With an outer opacity of 0.5 and a layer opacity of 0.8, the layer is painted at 0.4.
    const double outer = impl_->states.size() >= 2 ? impl_->states[impl_->states.size() - 2].alpha : 1;
    cairo_paint_with_alpha(impl_->cr, std::clamp(alpha, 0.0, 1.0) * outer);
    // Comes last, to match the order in which the layer began: the group is closed first, then the
    // saved state goes.
    restore();
}

PixelBuffer GraphicsContext::pixels() const {
    // Pixels can be read only from a surface held here; a borrowed context gives an empty buffer.
    if (!impl_->ownedSurface) return {};
    cairo_surface_flush(impl_->ownedSurface);
    // The added reference is for `content`, so the one held here stays valid until the destructor
    // gives it up.
    cairo_surface_reference(impl_->ownedSurface);
    BitmapContent content(impl_->ownedSurface);
    return content.pixels();
}

std::shared_ptr<Image> GraphicsContext::makeImage() const { return Image::fromPixels(pixels(), impl_->scale); }

} // namespace ui
