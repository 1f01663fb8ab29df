/*
 * Paints a layer tree through cairo by recursion: each layer is placed and snapped to the pixel
 * grid, wrapped in its shadow, opacity and mask, then filled back to front down to its sublayers,
 * which go through the same steps. Looks come from each layer's presented copy, the tree structure
 * from the model. Shadows, masks, backdrop blurs and cross-dissolves are made on off-screen
 * surfaces, and shadows that depend on a shape alone are kept in a shared cache. The entry points
 * record the context's scale, which the picture taken for a later cross-dissolve reuses, so
 * drawing and picture taking must stay on one thread.
 */
#include "platform/render/LayerRenderer.h"

#include "platform/render/BoxBlur.h"
#include "platform/render/ShadowMaskCache.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContent.h"
#include "platform/ui/layers/EmitterLayer.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/VisualEffectView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace ui {

namespace {

ContentMode contentModeFor(ContentsGravity gravity) {
    switch (gravity) {
    case ContentsGravity::Center: return ContentMode::Center;
    case ContentsGravity::Top: return ContentMode::Top;
    case ContentsGravity::Bottom: return ContentMode::Bottom;
    case ContentsGravity::Left: return ContentMode::Left;
    case ContentsGravity::Right: return ContentMode::Right;
    case ContentsGravity::TopLeft: return ContentMode::TopLeft;
    case ContentsGravity::TopRight: return ContentMode::TopRight;
    case ContentsGravity::BottomLeft: return ContentMode::BottomLeft;
    case ContentsGravity::BottomRight: return ContentMode::BottomRight;
    case ContentsGravity::Resize: return ContentMode::ScaleToFill;
    case ContentsGravity::ResizeAspect: return ContentMode::ScaleAspectFit;
    case ContentsGravity::ResizeAspectFill: return ContentMode::ScaleAspectFill;
    }
    return ContentMode::ScaleToFill;
}

// The layer's rounded outline around `box`, its bounds as drawn.
BezierPath outline(const Layer& p, const Rect& box) {
    // The radius is held to half the shorter side: a 100 × 20 box with a radius of 16 gets 10 and
    // becomes a pill.
    const double radius = std::min(p.cornerRadius(), std::min(box.width(), box.height()) / 2);
    if (radius <= 0 || p.maskedCorners() == 0) return BezierPath::rect(box);
    return BezierPath::roundedRect(box, p.maskedCorners(), {radius, radius});
}

// The clip stays in force until the caller restores the context, so each call has to sit between a
// save and a restore.
void clipToOutline(const Layer& p, const Rect& box, GraphicsContext& context) {
    if (p.cornerRadius() > 0) context.clip(outline(p, box));
    else context.clip(box);
}

bool visibleColor(const Color& c) { return c.alpha() > 0.001; }

// The square root of the area factor gives one length factor for any matrix. Rotation leaves it
// alone, and a scale of 2 by 8 gives 4. Blur radii in points are turned into pixels with it.
double deviceScale(cairo_t* cr) {
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    double ex = 0, ey = 1;
    cairo_user_to_device_distance(cr, &ex, &ey);
    return std::sqrt(std::abs(dx * ey - dy * ex));
}

// The device-space box of `rect` in the current user space.
Rect deviceBox(cairo_t* cr, const Rect& rect) {
    // All four corners are mapped, since under a rotation any of them can be the outermost.
    double xs[4] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
    double ys[4] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]);
        y0 = std::min(y0, ys[i]);
        x1 = std::max(x1, xs[i]);
        y1 = std::max(y1, ys[i]);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect deviceClip(cairo_t* cr) {
    // With the identity matrix the clip extents come back in device pixels instead of user units;
    // the restore brings the caller's matrix back.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    return {x0, y0, x1 - x0, y1 - y0};
}

struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Rounds outward so that no partly covered pixel is lost: 2.3 to 5.1 becomes 2 to 6, a width of 4.
// floor is needed for negative values, where a plain cast would round towards zero.
PixelBox pixelBox(const Rect& r) {
    const int x0 = static_cast<int>(std::floor(r.minX())), y0 = static_cast<int>(std::floor(r.minY()));
    const int x1 = static_cast<int>(std::ceil(r.maxX())), y1 = static_cast<int>(std::ceil(r.maxY()));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Strokes only the part of the current path between fractions `start` and `end` of its length.
void trimCurrentPath(cairo_t* cr, double start, double end) {
    // Flattening turns curves into short lines, so lengths are plain sums. Nothing is stroked
    // here: the current path is replaced by its trimmed part and the caller strokes it.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    double total = 0;
    {
        // The first walk measures the whole length, the closing sides of subpaths included. sx and
        // sy hold the subpath's start, where a close returns to.
        double cx = 0, cy = 0, sx = 0, sy = 0;
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            const cairo_path_data_t* d = &flat->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: cx = sx = d[1].point.x; cy = sy = d[1].point.y; break;
            case CAIRO_PATH_LINE_TO:
                total += std::hypot(d[1].point.x - cx, d[1].point.y - cy);
                cx = d[1].point.x;
                cy = d[1].point.y;
                break;
            case CAIRO_PATH_CLOSE_PATH:
                total += std::hypot(sx - cx, sy - cy);
                cx = sx;
                cy = sy;
                break;
            default: break;
            }
        }
    }
    // Fractions become distances along all subpaths together: with a total of 200, 0.25 to 0.75
    // keeps what lies between 50 and 150.
    const double from = std::clamp(start, 0.0, 1.0) * total, to = std::clamp(end, 0.0, 1.0) * total;
    cairo_new_path(cr);
    double walked = 0, cx = 0, cy = 0, sx = 0, sy = 0;
    bool drawing = false;
    // Adds the part of one line that falls between `from` and `to`. With 40 walked, a length of 20
    // and `from` at 50, t0 is 0.5 and the line starts at its middle. `drawing` tells that the
    // piece before ran up to this point, so the line goes on without a move and the two are joined
    // rather than capped.
    auto segment = [&](double x0, double y0, double x1, double y1) {
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double a = std::max(from, walked), b = std::min(to, walked + length);
        if (length > 0 && b > a) {
            const double t0 = (a - walked) / length, t1 = (b - walked) / length;
            const double px = x0 + (x1 - x0) * t0, py = y0 + (y1 - y0) * t0;
            if (!drawing) cairo_move_to(cr, px, py);
            cairo_line_to(cr, x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1);
            drawing = true;
        } else {
            drawing = false;
        }
        walked += length;
    };
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            cx = sx = d[1].point.x;
            cy = sy = d[1].point.y;
            drawing = false;
            break;
        case CAIRO_PATH_LINE_TO:
            segment(cx, cy, d[1].point.x, d[1].point.y);
            cx = d[1].point.x;
            cy = d[1].point.y;
            break;
        case CAIRO_PATH_CLOSE_PATH:
            // The closing side is added as an ordinary line: closing the trimmed path would join
            // its two cut ends.
            segment(cx, cy, sx, sy);
            cx = sx;
            cy = sy;
            break;
        default: break;
        }
    }
    cairo_path_destroy(flat);
}

// Draws layers into one context. context_ and cr_ are two handles on the same drawing state,
// neither owned, so the context must outlive the painter. Where a method takes both, `model` is
// the layer in the tree (sublayers, mask, view) and `p` its presented copy (the values to show).
class TreePainter {
public:
    explicit TreePainter(GraphicsContext& context) : context_(context), cr_(context.cairo()) {}

    void drawLayer(const Layer& model) {
        // The presented copy is held for the whole call because `p` refers into it. A hidden layer
        // returns before its sublayers are reached, so its tree goes with it.
        const std::shared_ptr<const Layer> presented = model.presentation();
        const Layer& p = *presented;
        if (p.isHidden() || p.opacity() <= 0.001) return;
        context_.save();
        context_.concat(p.transformToSuperlayer());
        // Snapping comes after the layer's transform is in the matrix, since it is the final
        // device position that has to be whole.
        snapToPixels(p.bounds());
        drawBody(model, p, true);
        context_.restore();
    }

    // Where nothing rotates or skews the layer, its origin moves to the nearest device pixel, so
    // what it draws at whole points lands on whole pixels at any scale.
    void snapToPixels(const Rect& bounds) {
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        if (m.xy != 0 || m.yx != 0) return;
        const Rect device = deviceBox(cr_, bounds);
        // Only the translation changes, so sizes stay as they are: an edge at 10.4 moves back by
        // 0.4 to 10, one at 10.6 forward to 11.
        m.x0 += std::floor(device.minX() + 0.5) - device.minX();
        m.y0 += std::floor(device.minY() + 0.5) - device.minY();
        cairo_set_matrix(cr_, &m);
    }

    // `rect` with its edges moved to the nearest device pixels (a side that has some size keeps at
    // least one pixel): the rectangle backgrounds, borders and clips fill, so 1-pt lines and
    // hairlines are crisp. Unchanged under a rotation or skew.
    Rect pixelAligned(const Rect& rect) const {
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        // A zero scale is turned away as well, because the way back from device to user space
        // needs a matrix that can be inverted.
        if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0 || rect.isEmpty()) return rect;
        const Rect device = deviceBox(cr_, rect);
        const auto edges = [](double lo, double hi) {
            double a = std::floor(lo + 0.5), b = std::floor(hi + 0.5);
            // Edges at 3.1 and 3.4 both round to 3; the far one is pushed to 4 so that a hairline
            // does not vanish.
            if (b <= a) b = a + 1;
            return std::pair{a, b};
        };
        const auto [x0, x1] = edges(device.minX(), device.maxX());
        const auto [y0, y1] = edges(device.minY(), device.maxY());
        double ux0 = x0, uy0 = y0, ux1 = x1, uy1 = y1;
        cairo_device_to_user(cr_, &ux0, &uy0);
        cairo_device_to_user(cr_, &ux1, &uy1);
        // A negative scale swaps the edges on the way back, hence the min and abs.
        return {std::min(ux0, ux1), std::min(uy0, uy1), std::abs(ux1 - ux0), std::abs(uy1 - uy0)};
    }

    // The nesting is fixed: shadow first, outside the groups, so the mask does not cut it; then
    // the opacity group; then the mask's group inside it. Groups are closed in the reverse order.
    // The context's style is put back at the end, so the siblings that follow resolve colours in
    // their parent's style.
    void drawBody(const Layer& model, const Layer& p, bool withShadow) {
        const UserInterfaceStyle outerStyle = context_.userInterfaceStyle();
        context_.setUserInterfaceStyle(model.effectiveUserInterfaceStyle());
        const Rect box = pixelAligned(p.bounds());
        if (withShadow && p.shadowOpacity() > 0 && visibleColor(p.shadowColor())) drawShadow(model, p, box);

        // Fading the finished group as one picture keeps overlapping parts from showing through
        // each other. Nearly opaque layers skip the extra surface.
        const bool group = p.opacity() < 0.999;
        if (group) context_.beginTransparencyLayer();
        if (model.mask()) cairo_push_group(cr_);

        drawInside(model, p, box);

        if (model.mask()) {
            // The content is set aside as a pattern, then the mask is drawn into a group of its
            // own, placed in this layer's coordinates like a sublayer. cairo_mask takes only the
            // alpha of that drawing, so a mask's colours do not matter and a hidden mask lets
            // nothing through. Both popped patterns belong to this method and are released here.
            cairo_pattern_t* content = cairo_pop_group(cr_);
            cairo_push_group(cr_);
            drawLayer(*model.mask());
            cairo_pattern_t* mask = cairo_pop_group(cr_);
            cairo_set_source(cr_, content);
            cairo_mask(cr_, mask);
            cairo_pattern_destroy(mask);
            cairo_pattern_destroy(content);
        }
        if (group) context_.endTransparencyLayer(p.opacity());
        context_.setUserInterfaceStyle(outerStyle);
    }

    // What the layer draws within its opacity and mask: its own content and tree, or, while a
    // cross-dissolve runs, the blend of that with the old picture.
    void drawInside(const Layer& model, const Layer& p, const Rect& box) {
        if (p.transitionProgress() < 1) drawDissolving(model, p, box);
        else drawOwnContent(model, p, box);
    }

    // The part of the layer a cross-dissolve replaces, in its own coordinates.
    void drawInsideOnly(const Layer& model, const Layer& p) {
        // This way in bypasses drawBody, so the style is set and put back here too.
        const UserInterfaceStyle outerStyle = context_.userInterfaceStyle();
        context_.setUserInterfaceStyle(model.effectiveUserInterfaceStyle());
        drawInside(model, p, pixelAligned(p.bounds()));
        context_.setUserInterfaceStyle(outerStyle);
    }

private:
    // The new drawing comes in as the picture of the old one goes out: the two are blended by the
    // transition's progress, so where only one of them drew (or there is no old picture), that one
    // fades.
    void drawDissolving(const Layer& model, const Layer& p, const Rect& box) {
        const double t = std::clamp(p.transitionProgress(), 0.0, 1.0);
        const Image* before = model.transitionSnapshot().get();
        // The new content is finished in its own group first, so that it fades as one picture
        // instead of piece by piece.
        cairo_push_group(cr_);
        drawOwnContent(model, p, box);
        cairo_pattern_t* after = cairo_pop_group(cr_);
        cairo_push_group(cr_);
        cairo_set_source(cr_, after);
        cairo_paint_with_alpha(cr_, t);
        cairo_pattern_destroy(after);
        if (auto* bitmap = before ? dynamic_cast<const BitmapContent*>(&before->content()) : nullptr) {
            const Size pixels = bitmap->pixelSize();
            if (pixels.width > 0 && pixels.height > 0 && !box.isEmpty()) {
                cairo_save(cr_);
                // Adding the two weighted pictures keeps opaque areas opaque: at t = 0.5 the sum
                // is 0.5 + 0.5 = 1, whereas painting one over the other would give 0.75 and let
                // the background through. The surrounding group limits the addition to these two
                // pictures.
                cairo_set_operator(cr_, CAIRO_OPERATOR_ADD);
                cairo_translate(cr_, box.origin.x, box.origin.y);
                // The old picture is stretched to the present box, so it follows a layer that
                // changes size during the dissolve.
                cairo_scale(cr_, box.size.width / pixels.width, box.size.height / pixels.height);
                cairo_set_source_surface(cr_, bitmap->surface(), 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
                cairo_paint_with_alpha(cr_, 1 - t);
                cairo_restore(cr_);
            }
        }
        cairo_pop_group_to_source(cr_);
        cairo_paint(cr_);
    }

    // Paints back to front: blurred backdrop, background, the layer's special content, its image,
    // the view's own drawing, sublayers, border. The background and the border lie outside the
    // clipped section, since they follow the outline by themselves and the border has to end up
    // above the sublayers.
    void drawOwnContent(const Layer& model, const Layer& p, const Rect& box) {
        View* view = model.delegateView();
        if (auto* effectView = dynamic_cast<VisualEffectView*>(view); effectView && effectView->effect())
            drawMaterial(p, *effectView->effect(), box);

        if (p.backgroundColor() && visibleColor(*p.backgroundColor())) {
            context_.setFillColor(*p.backgroundColor());
            context_.fill(outline(p, box));
        }

        context_.save();
        if (p.masksToBounds()) clipToOutline(p, box, context_);

        if (auto* gradient = dynamic_cast<const GradientLayer*>(&p)) drawGradient(*gradient, box);
        if (auto* shape = dynamic_cast<const ShapeLayer*>(&p)) drawShape(*shape);
        if (auto* emitter = dynamic_cast<const EmitterLayer*>(&model)) drawParticles(*emitter);
        if (p.contents()) {
            std::optional<Color> tint;
            if (view && p.contents()->isTemplate()) tint = view->tintColor();
            context_.drawImage(*p.contents(), p.bounds(), contentModeFor(p.contentsGravity()), tint);
        }
        if (view) {
            // Whatever state the view's drawing leaves on the context is undone before the
            // sublayers are drawn.
            context_.save();
            view->draw(context_, p.bounds());
            context_.restore();
        }

        std::vector<const Layer*> order;
        order.reserve(model.sublayers().size());
        for (const auto& sub : model.sublayers()) order.push_back(sub.get());
        // The sort is stable, so layers of equal zPosition keep their order in the tree: positions
        // 0, 1, 0 are drawn first, third, second.
        std::stable_sort(order.begin(), order.end(),
                         [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
        for (const Layer* sub : order) drawLayer(*sub);
        context_.restore();

        if (p.borderWidth() > 0 && visibleColor(p.borderColor())) {
            const double w = p.borderWidth();
            // A stroke is centred on its path, so the path moves in by half the width to keep the
            // border inside the box. With a width of 2 and a radius of 10 the path has a radius of
            // 9 and the outer edge comes back to 10, matching the background's corner.
            const Rect inner = box.insetBy(w / 2, w / 2);
            const double radius = std::max(0.0, std::min(p.cornerRadius(), std::min(box.width(), box.height()) / 2) - w / 2);
            BezierPath border = radius > 0 && p.maskedCorners() != 0
                                    ? BezierPath::roundedRect(inner, p.maskedCorners(), {radius, radius})
                                    : BezierPath::rect(inner);
            context_.save();
            context_.setStrokeColor(p.borderColor());
            context_.setLineWidth(w);
            context_.stroke(border);
            context_.restore();
        }
    }

    void drawGradient(const GradientLayer& g, const Rect& box) {
        if (g.colors().empty()) return;
        const Rect b = g.bounds();
        // Turns unit coordinates into points of the bounds: in 200 × 100 bounds at the origin,
        // (0.5, 1) is (100, 100). The clip uses the pixel-aligned box instead, so the gradient
        // ends on the same edges as the background.
        const auto at = [&](Point unit) { return Point{b.origin.x + unit.x * b.size.width, b.origin.y + unit.y * b.size.height}; };
        context_.save();
        // A gradient is cut to the outline whether or not the layer masks to its bounds.
        clipToOutline(g, box, context_);
        switch (g.type()) {
        case GradientType::Axial: context_.drawLinearGradient(g.colors(), g.locations(), at(g.startPoint()), at(g.endPoint())); break;
        case GradientType::Radial: {
            // The end point gives the ellipse's radii from the start point, in unit coordinates.
            const Point c = at(g.startPoint());
            const double rx = std::abs(g.endPoint().x - g.startPoint().x) * b.size.width;
            const double ry = std::abs(g.endPoint().y - g.startPoint().y) * b.size.height;
            // The ellipse is a unit circle under a stretched matrix. In 200 × 100 bounds, from
            // (0.5, 0.5) to (1, 1) gives radii of 100 and 50. A zero radius would make the matrix
            // impossible to invert, so nothing is drawn then.
            if (rx > 0 && ry > 0) {
                context_.translate(c.x, c.y);
                context_.scaleBy(rx, ry);
                context_.drawRadialGradient(g.colors(), g.locations(), {0, 0}, 0, {0, 0}, 1);
            }
            break;
        }
        case GradientType::Conic: drawConic(g, at(g.startPoint()), at(g.endPoint())); break;
        }
        context_.restore();
    }

    // A sweep around the start point beginning towards the end point, drawn as thin wedges.
    void drawConic(const GradientLayer& g, Point centre, Point towards) {
        const auto& colors = g.colors();
        const double begin = std::atan2(towards.y - centre.y, towards.x - centre.x);
        // Wedges run well past the bounds, and the clip set by drawGradient trims them to the
        // outline.
        const double reach = std::hypot(g.bounds().width(), g.bounds().height()) * 2;
        constexpr int wedges = 180;
        for (int i = 0; i < wedges; ++i) {
            // Each wedge spans 2 degrees and takes the colour at its middle; the first one uses t
            // = 0.5 / 180, about 0.003.
            const double t = (i + 0.5) / wedges;
            Color color = colors.front();
            const std::size_t n = colors.size();
            // Finds the pair of stops around t. Locations count only when there is one per colour,
            // otherwise the stops are spread evenly: three colours sit at 0, 0.5 and 1. Before the
            // first stop the first colour holds, after the last stop the last. A single colour
            // skips the loop, and with it the division by n - 1.
            for (std::size_t k = 0; k + 1 < n; ++k) {
                const double l0 = g.locations().size() == n ? g.locations()[k] : static_cast<double>(k) / (n - 1);
                const double l1 = g.locations().size() == n ? g.locations()[k + 1] : static_cast<double>(k + 1) / (n - 1);
                if (t >= l0 && t <= l1) color = colors[k].interpolated(colors[k + 1], l1 > l0 ? (t - l0) / (l1 - l0) : 0);
                if (t > l1) color = colors[k + 1];
            }
            // The far edge goes 2% of a wedge further, so neighbours overlap and no thin seam
            // shows between their antialiased edges.
            const double a0 = begin + 2 * std::numbers::pi * i / wedges, a1 = begin + 2 * std::numbers::pi * (i + 1.02) / wedges;
            BezierPath wedge;
            wedge.moveTo(centre);
            wedge.lineTo({centre.x + reach * std::cos(a0), centre.y + reach * std::sin(a0)});
            wedge.lineTo({centre.x + reach * std::cos(a1), centre.y + reach * std::sin(a1)});
            wedge.close();
            context_.setFillColor(color);
            context_.fill(wedge);
        }
    }

    void drawShape(const ShapeLayer& s) {
        if (!s.path() || s.path()->isEmpty()) return;
        if (s.fillColor() && visibleColor(*s.fillColor())) {
            context_.setFillColor(*s.fillColor());
            context_.fill(*s.path(), s.fillRule() == FillRule::EvenOdd);
        }
        // An empty or reversed stroke range draws no stroke; the fill above has been painted all
        // the same.
        if (!s.strokeColor() || s.lineWidth() <= 0 || s.strokeEnd() <= s.strokeStart()) return;
        context_.save();
        context_.setStrokeColor(*s.strokeColor());
        context_.setLineWidth(s.lineWidth());
        context_.setLineCap(s.lineCap());
        context_.setLineJoin(s.lineJoin());
        cairo_set_miter_limit(cr_, s.miterLimit());
        context_.setLineDash(s.lineDashPattern(), s.lineDashPhase());
        if (s.strokeStart() <= 0 && s.strokeEnd() >= 1) {
            context_.stroke(*s.path());
        } else {
            // trimCurrentPath works on whatever path cairo holds, so leftovers are cleared first.
            cairo_new_path(cr_);
            buildPath(*s.path());
            trimCurrentPath(cr_, s.strokeStart(), s.strokeEnd());
            // This stroke goes straight to cairo rather than through the context, so the colour's
            // style and the context's alpha have to be applied here.
            const Color c = s.strokeColor()->resolved(context_.userInterfaceStyle());
            cairo_set_source_rgba(cr_, c.red(), c.green(), c.blue(), c.alpha() * context_.alpha());
            cairo_stroke(cr_);
        }
        context_.restore();
    }

    void buildPath(const BezierPath& path) {
        // The pen position is tracked because a quadratic curve needs its start point for the
        // conversion below.
        Point current;
        for (const auto& e : path.elements()) {
            using Kind = BezierPath::Element::Kind;
            switch (e.kind) {
            case Kind::MoveTo: cairo_move_to(cr_, e.points[0].x, e.points[0].y); current = e.points[0]; break;
            case Kind::LineTo: cairo_line_to(cr_, e.points[0].x, e.points[0].y); current = e.points[0]; break;
            case Kind::QuadCurveTo: {
                const Point c = e.points[0], end = e.points[1];
                // cairo has no quadratic curve, so it becomes the equal cubic, each control point
                // lying two thirds of the way from an end to the quadratic's own. From (0, 0) by
                // (30, 30) to (60, 0) the controls are (20, 20) and (40, 20).
                cairo_curve_to(cr_, current.x + 2.0 / 3 * (c.x - current.x), current.y + 2.0 / 3 * (c.y - current.y),
                               end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
                current = end;
                break;
            }
            case Kind::CurveTo:
                cairo_curve_to(cr_, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
                current = e.points[2];
                break;
            case Kind::Close: cairo_close_path(cr_); break;
            }
        }
    }

    void drawParticles(const EmitterLayer& emitter) {
        for (const Particle& particle : emitter.liveParticles()) {
            if (!particle.contents || particle.scale <= 0 || particle.color.alpha() <= 0.001) continue;
            const Size size = particle.contents->size();
            context_.save();
            context_.translate(particle.position.x, particle.position.y);
            context_.rotate(particle.rotation);
            context_.scaleBy(particle.scale, particle.scale);
            // The picture is centred on the origin, which the transforms above put at the
            // particle's position, so it turns and grows around its own middle.
            const Rect rect(-size.width / 2, -size.height / 2, size.width, size.height);
            const Color& c = particle.color;
            // White leaves a picture's colours unchanged, so it is drawn as it is with just the
            // alpha applied. A template picture has no colours to keep and takes the tinted way
            // even for white.
            if (c.red() > 0.999 && c.green() > 0.999 && c.blue() > 0.999 && !particle.contents->isTemplate()) {
                context_.setAlpha(context_.alpha() * c.alpha());
                context_.drawImage(*particle.contents, rect);
            } else {
                // The cell colour multiplies a white particle picture: draw its shape in the colour.
                auto tinted = particle.contents->withRenderingMode(Image::RenderingMode::AlwaysTemplate);
                context_.drawImage(*tinted, rect, ContentMode::ScaleToFill, c);
            }
            context_.restore();
        }
    }

    // The shadow falls from the shadow path when there is one, from the layer's rounded outline
    // when an opaque background fills it, else from whatever the layer and its tree draw. The
    // first two depend on nothing but their shape, so their blurred masks are kept for later
    // frames; the last is blurred afresh within the clip each time.
    void drawShadow(const Layer& model, const Layer& p, const Rect& drawn) {
        const double scale = deviceScale(cr_);
        // Everything about the blur is in device pixels from here on, since the mask is made at
        // the target's resolution.
        const double blur = std::max(0.0, p.shadowRadius()) * scale;
        const bool opaqueFill = p.backgroundColor() && p.backgroundColor()->alpha() > 0.99;
        const bool fromShape = p.shadowPath() || opaqueFill;
        Rect shapeBox = p.shadowPath() ? p.shadowPath()->bounds() : drawn;
        // The drawn tree can stick out of the layer, so the frames of its direct sublayers are
        // added, unless the layer clips them.
        if (!fromShape && !p.masksToBounds())
            for (const auto& sub : model.sublayers()) shapeBox = shapeBox.unionWith(sub->frame());
        double dx = p.shadowOffset().width, dy = p.shadowOffset().height;
        // The offset is converted as a distance, so it turns and scales with the layer but ignores
        // where the layer stands.
        cairo_user_to_device_distance(cr_, &dx, &dy);
        const Rect clip = deviceClip(cr_);
        // The box grows by twice the blur plus a pixel, giving the soft edge room: a blur of 10
        // pixels adds 21 on each side. If even that misses the clip, the method ends before any
        // surface is made.
        Rect device = deviceBox(cr_, shapeBox).insetBy(-blur * 2 - 1, -blur * 2 - 1).offsetBy(dx, dy);
        if (device.intersection(clip).isEmpty()) return;
        // Cut to the clip with a margin the blur cannot reach across, so a part redrawn alone
        // shows the same shadow as a whole frame.
        if (!fromShape) device = device.intersection(clip.insetBy(-blur * 2 - 1, -blur * 2 - 1));
        const PixelBox box = pixelBox(device);
        if (box.empty()) return;

        cairo_matrix_t ctm;
        cairo_get_matrix(cr_, &ctm);
        ShadowMaskCache::Key key;
        cairo_surface_t* mask = nullptr;
        if (fromShape) {
            // The translation goes in relative to the box, so a move by whole pixels finds the
            // same mask: 120.25 with the box at 100 and 160.25 with the box at 140 both give
            // 20.25. Another fraction of a pixel, scale, size or blur makes another key. The
            // colour is left out, as it is applied when the mask is painted.
            key = {ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0 + dx - box.x, ctm.y0 + dy - box.y,
                   static_cast<double>(box.width), static_cast<double>(box.height), blur};
            if (p.shadowPath()) appendPath(key, *p.shadowPath());
            else appendPath(key, outline(p, drawn));
            mask = ShadowMaskCache::shared().find(key);
        }
        if (!mask) {
            // Coverage alone is stored, one byte per pixel, hence the single channel given to the
            // blur.
            mask = cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height);
            cairo_t* m = cairo_create(mask);
            // Moves device space so that the box's corner, less the shadow's offset, lands at the
            // mask's origin; the layer's matrix then goes on top. The shape is thus drawn already
            // shifted by the offset.
            cairo_translate(m, -(box.x - dx), -(box.y - dy));
            cairo_transform(m, &ctm);
            {
                // The inner scope ends this context before the cairo_t under it is destroyed.
                GraphicsContext shape(m, scale);
                if (p.shadowPath()) {
                    shape.fill(*p.shadowPath());
                } else if (opaqueFill) {
                    shape.fill(outline(p, drawn));
                } else {
                    TreePainter painter(shape);
                    // The layer's own shadow is switched off here; with it on, this call would
                    // come back to drawShadow without end.
                    painter.drawBody(model, p, false);
                }
            }
            cairo_destroy(m);
            // cairo must finish pending drawing before the bytes are changed directly, and be told
            // afterwards that they changed. A blur that rounds to 0 leaves the mask sharp.
            cairo_surface_flush(mask);
            BoxBlur::apply(cairo_image_surface_get_data(mask), box.width, box.height,
                           cairo_image_surface_get_stride(mask), 1, static_cast<int>(std::lround(blur)));
            cairo_surface_mark_dirty(mask);
            // Stored after the blur, so a mask found later is ready to paint. The mask is released
            // once at the end whether it was found or made, which relies on find giving this
            // method a reference of its own and on insert taking another.
            if (fromShape) ShadowMaskCache::shared().insert(key, mask);
        }

        const Color c = p.shadowColor().resolved(context_.userInterfaceStyle());
        const std::optional<PixelBox> covered = coveredByOwnFill(model, p, drawn);
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        if (covered) {
            // The layer's own opaque fill paints over the middle of its shadow: leave it out.
            cairo_rectangle(cr_, box.x, box.y, box.width, box.height);
            cairo_rectangle(cr_, covered->x, covered->y, covered->width, covered->height);
            // Under the even-odd rule the inner rectangle is counted twice and falls out, leaving
            // a ring as the clip.
            cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr_);
        }
        cairo_set_source_rgba(cr_, c.red(), c.green(), c.blue(), c.alpha() * p.shadowOpacity() * context_.alpha());
        // The mask is already in device pixels, so it is placed under the identity matrix, one
        // mask pixel to one device pixel.
        cairo_mask_surface(cr_, mask, box.x, box.y);
        cairo_restore(cr_);
        cairo_surface_destroy(mask);
    }

    // The whole device pixels the layer's opaque background is sure to paint over, when it is
    // drawn untouched: no translucency, mask or transition blends it, and nothing rotates it.
    std::optional<PixelBox> coveredByOwnFill(const Layer& model, const Layer& p, const Rect& drawn) const {
        const std::optional<Color>& fill = p.backgroundColor();
        if (!fill || fill->resolved(context_.userInterfaceStyle()).alpha() < 1 || p.opacity() < 1 || model.mask() ||
            p.transitionProgress() < 1 || context_.alpha() < 1)
            return std::nullopt;
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        if (m.xy != 0 || m.yx != 0) return std::nullopt;
        // Rounded corners leave the middle whole: stay inside by the part of the radius they cut.
        const double radius = p.cornerRadius() > 0 && p.maskedCorners() != 0
                                  ? std::min(p.cornerRadius(), std::min(drawn.width(), drawn.height()) / 2)
                                  : 0;
        // At 45 degrees a round corner cuts about 0.293 of its radius from each side, so an inset
        // of 0.3 lies just inside the curve: 3 against 2.93 for a radius of 10.
        const Rect inner = deviceBox(cr_, drawn.insetBy(radius * 0.3, radius * 0.3));
        // Rounds inward, unlike pixelBox, so that only fully covered pixels count; the result then
        // gives up one more pixel on each side. Areas under 8 pixels either way are not cut out.
        const int x0 = static_cast<int>(std::ceil(inner.minX())), y0 = static_cast<int>(std::ceil(inner.minY()));
        const int x1 = static_cast<int>(std::floor(inner.maxX())), y1 = static_cast<int>(std::floor(inner.maxY()));
        if (x1 - x0 < 8 || y1 - y0 < 8) return std::nullopt;
        return PixelBox{x0 + 1, y0 + 1, x1 - x0 - 2, y1 - y0 - 2};
    }

    // Each element adds seven numbers, its kind and three points, whatever the kind. The fixed
    // length keeps two different paths from running together into the same key.
    static void appendPath(ShadowMaskCache::Key& key, const BezierPath& path) {
        for (const auto& e : path.elements()) {
            key.push_back(static_cast<double>(e.kind));
            for (const Point& point : e.points) {
                key.push_back(point.x);
                key.push_back(point.y);
            }
        }
    }

    // Blurs what has been drawn behind the layer within its outline, then lays the tint over it.
    void drawMaterial(const Layer& p, const BlurEffect& effect, const Rect& bounds) {
        // Inside an opacity, mask or dissolve group this is the group's own surface, so the blur
        // sees just what that group has drawn so far.
        cairo_surface_t* target = cairo_get_group_target(cr_);
        const double scale = deviceScale(cr_);
        // Pixels can be read directly from an image surface; on any other target the layer gets
        // its tint without a blur.
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            double ox = 0, oy = 0;
            // A group's surface may cover just part of the device, and its offset turns device
            // positions into positions on that surface.
            cairo_surface_get_device_offset(target, &ox, &oy);
            const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
            const int radius = static_cast<int>(std::lround(effect.blurRadius() * scale));
            Rect device = deviceBox(cr_, bounds).intersection(deviceClip(cr_));
            // The area grows by the radius so that pixels near the outline are averaged with what
            // really lies beyond it; the clip set later hides the extra margin.
            const Rect surfaceRect = device.offsetBy(ox, oy).insetBy(-radius, -radius).intersection(Rect(0, 0, width, height));
            const PixelBox box = pixelBox(surfaceRect);
            if (!box.empty() && radius > 0) {
                cairo_surface_flush(target);
                // A wide blur keeps nothing finer than a few pixels, so it is made on the backdrop
                // shrunk by `step` (each small pixel the average of a step × step square) and drawn
                // back stretched: a ninth to a sixteenth of the work where the radius is tens of
                // pixels, the same look.
                const int step = std::clamp(radius / 8, 1, 4);
                // Rounded up so the last partial square is kept: a radius of 24 gives a step of 3,
                // and 100 pixels become 34.
                const int width = (box.width + step - 1) / step, height = (box.height + step - 1) / step;
                cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
                cairo_t* c = cairo_create(copy);
                cairo_scale(c, 1.0 / step, 1.0 / step);
                cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(c, target, -box.x, -box.y);
                // Rounding up can make the copy reach past the target's edge; repeating the edge
                // pixels keeps transparency from bleeding into the blur.
                cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
                if (step > 1) cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
                cairo_paint(c);
                cairo_destroy(c);
                cairo_surface_flush(copy);
                BoxBlur::apply(cairo_image_surface_get_data(copy), width, height, cairo_image_surface_get_stride(copy),
                               4, std::max(1, radius / step));
                cairo_surface_mark_dirty(copy);
                context_.save();
                clipToOutline(p, bounds, context_);
                // The clip was set in the layer's coordinates and keeps its shape when the matrix
                // is replaced. The copy is then placed in device pixels, with the surface offset
                // taken off again.
                cairo_identity_matrix(cr_);
                cairo_translate(cr_, box.x - ox, box.y - oy);
                cairo_scale(cr_, step, step);
                // The blurred picture replaces the sharp backdrop; blended over it, a translucent
                // backdrop would leave the sharp picture visible underneath.
                cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr_, copy, 0, 0);
                if (step > 1) {
                    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
                    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
                }
                cairo_paint(cr_);
                context_.restore();
                cairo_surface_destroy(copy);
            }
        }
        context_.setFillColor(effect.tint(context_.userInterfaceStyle()));
        context_.fill(outline(p, bounds));
    }

    GraphicsContext& context_;
    cairo_t* cr_;
};

// What a cross-dissolve starts from: the layer's content and tree as drawn now (its place,
// shadow, opacity and mask left out: they still apply to the blend), at the scale the screen
// was last drawn at, so the fade copies pixels rather than resampling them.
double lastDrawnScale = 3; // drawing happens on the main thread only

// Called through the hook set by install. A null result means there is no old picture, and
// drawDissolving then just fades the new content in.
std::shared_ptr<Image> pictureOf(const Layer& layer) {
    const double scale = lastDrawnScale;
    const std::shared_ptr<const Layer> presented = layer.presentation();
    const Rect b = presented->bounds();
    if (b.isEmpty()) return nullptr;
    // The tiny amount taken off absorbs rounding noise: a product of 100.0000000001 would
    // otherwise round up to 101 pixels, and the picture would no longer match the screen's pixels.
    const int width = static_cast<int>(std::ceil(b.size.width * scale - 1e-9));
    const int height = static_cast<int>(std::ceil(b.size.height * scale - 1e-9));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure cairo hands back a surface in an error state rather than null, and that one has
    // to be released as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // The bounds' origin moves to the picture's corner, so a scrolled layer is captured from its
    // visible part.
    cairo_translate(cr, -b.origin.x, -b.origin.y);
    {
        GraphicsContext context(cr, scale);
        TreePainter(context).drawInsideOnly(layer, *presented);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The surface is not released here: BitmapContent has to take over this reference.
    return std::make_shared<Image>(std::make_shared<BitmapContent>(surface), scale,
                                   Image::RenderingMode::AlwaysOriginal);
}

} // namespace

// Has to run before the first cross-dissolve that is to start from an old picture made here.
void LayerRenderer::install() { Layer::setSnapshotMaker(&pictureOf); }

void LayerRenderer::draw(const Layer& layer, GraphicsContext& context) {
    lastDrawnScale = context.scale();
    TreePainter(context).drawLayer(layer);
}

// Draws the layer with its bounds' origin at the context's origin, ignoring its transform and
// whether it is hidden. Going straight to drawBody, it still applies shadow, opacity and mask, but
// the layer's origin is not snapped to a pixel.
void LayerRenderer::drawContentOf(const Layer& layer, GraphicsContext& context) {
    lastDrawnScale = context.scale();
    const std::shared_ptr<const Layer> presented = layer.presentation();
    context.save();
    context.translate(-presented->bounds().origin.x, -presented->bounds().origin.y);
    TreePainter(context).drawBody(layer, *presented, true);
    context.restore();
}

} // namespace ui
