#pragma once

#include "platform/core/Geometry.h"

namespace ui {

using Point = core::Point;
using Size = core::Size;
using Rect = core::Rect;
using EdgeInsets = core::EdgeInsets;

// A 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // Positive angles turn clockwise on screen (y grows downwards).
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // The map that applies *this first, then `then`.
    AffineTransform concatenating(const AffineTransform& then) const;
    // scaledBy/rotatedBy/translatedBy apply the new step before *this, as the platform's helpers do.
    AffineTransform scaledBy(double sx, double sy) const { return makeScale(sx, sy).concatenating(*this); }
    AffineTransform rotatedBy(double radians) const { return makeRotation(radians).concatenating(*this); }
    AffineTransform translatedBy(double x, double y) const { return makeTranslation(x, y).concatenating(*this); }
    // A singular map has no inverse; it answers itself, as the platform does.
    AffineTransform inverted() const;
    bool isInvertible() const;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The smallest rectangle holding the mapped corners.
    Rect apply(const Rect& r) const;

    // Scale factors along x and y and the rotation angle, assuming no skew.
    double scaleX() const;
    double scaleY() const;
    double rotation() const;
    static AffineTransform compose(double scaleX, double scaleY, double rotation, double tx, double ty);
    // Component-wise mix; enough for scale, rotation-free moves and small turns.
    AffineTransform interpolated(const AffineTransform& to, double t) const;

    bool operator==(const AffineTransform&) const = default;
};

} // namespace ui
