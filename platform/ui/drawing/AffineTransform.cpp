/*
 * Builds, combines, inverts and splits 2D affine maps. Scale and angle are read back from the
 * components as if there were no skew, and interpolated relies on that: it splits both maps, mixes
 * the parts and has compose rebuild the result.
 */
#include "platform/ui/drawing/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

AffineTransform AffineTransform::makeRotation(double radians) {
    const double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

// The order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, while moving first
// gives 26.
AffineTransform AffineTransform::concatenating(const AffineTransform& t) const {
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

bool AffineTransform::isInvertible() const { return std::abs(a * d - b * c) > 1e-12; }

AffineTransform AffineTransform::inverted() const {
    const double det = a * d - b * c;
    if (std::abs(det) <= 1e-12) return *this;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is undone last, so it is carried through the inverted linear part and
    // negated.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Rect AffineTransform::apply(const Rect& r) const {
    const Point corners[] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                             apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

double AffineTransform::scaleX() const { return std::hypot(a, b); }

double AffineTransform::scaleY() const {
    const double sx = scaleX();
    // Dividing the determinant by scaleX keeps its sign, so a mirrored map answers a negative y
    // scale: a = 1, d = -1 gives -1.
    return sx == 0 ? std::hypot(c, d) : (a * d - b * c) / sx;
}

double AffineTransform::rotation() const { return std::atan2(b, a); }

AffineTransform AffineTransform::compose(double sx, double sy, double radians, double x, double y) {
    AffineTransform t = makeScale(sx, sy).concatenating(makeRotation(radians));
    // Written in after scaling and rotating, so neither affects the position.
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform AffineTransform::interpolated(const AffineTransform& to, double t) const {
    // Mixing scale and angle keeps a turning transform rigid half-way; mixing raw components would
    // shrink it through the middle of a half turn.
    double r0 = rotation(), r1 = to.rotation();
    // Turns the short way round: from 170 to -170 degrees, the target becomes 190 and the turn is
    // 20 degrees, not 340.
    if (r1 - r0 > std::numbers::pi) r1 -= 2 * std::numbers::pi;
    if (r0 - r1 > std::numbers::pi) r1 += 2 * std::numbers::pi;
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return compose(mix(scaleX(), to.scaleX()), mix(scaleY(), to.scaleY()), mix(r0, r1), mix(tx, to.tx),
                   mix(ty, to.ty));
}

} // namespace ui
