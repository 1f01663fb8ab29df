/*
 * Checks path geometry by inspecting the elements a BezierPath holds, and the value limits of
 * ShapeLayer. Arcs are tested numerically: the helpers find where an element ends and evaluate
 * points along a cubic, which are then compared with the true circle. Rounded rectangles, ovals
 * and hand-built paths are judged by their elements, bounds and current point, so nothing has to
 * be drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "support/ManualClockTest.h"

using namespace ui;
using Kind = BezierPath::Element::Kind;

namespace {

constexpr double pi = std::numbers::pi;

// The end point comes after the control points: index 2 for a cubic, 1 for a quadratic, 0 for a
// move or a line.
Point endOf(const BezierPath::Element& e) {
    switch (e.kind) {
    case Kind::CurveTo: return e.points[2];
    case Kind::QuadCurveTo: return e.points[1];
    default: return e.points[0];
    }
}

// The point at parameter t of a cubic segment that starts at p0.
Point cubicAt(Point p0, const BezierPath::Element& e, double t) {
    // Weights of the cubic Bézier formula; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, which add up
    // to 1.
    const double u = 1 - t;
    const auto mix = [&](double a, double b, double c, double d) {
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    return {mix(p0.x, e.points[0].x, e.points[1].x, e.points[2].x),
            mix(p0.y, e.points[0].y, e.points[1].y, e.points[2].y)};
}

TEST(LayerShapeTest, ArcsFollowTheCircleInTheAskedDirection) {
    struct Case {
        const char* name;
        double start, end;
        bool clockwise;
        double sweep; // signed, as drawn
    };
    // Clockwise means a growing angle. From 0 to pi / 2 the other way, the arc must cover pi / 2 -
    // 2 * pi = -3 * pi / 2, ending at the same point as the short arc.
    const Case cases[] = {
        {"quarter clockwise", 0, pi / 2, true, pi / 2},
        {"quarter the long way", 0, pi / 2, false, -3 * pi / 2},
        {"full circle", 0, 2 * pi, true, 2 * pi},
        {"progress ring from the top", -pi / 2, 3 * pi / 2, true, 2 * pi},
        {"backwards short", pi, pi / 2, false, -pi / 2},
    };
    for (const Case& c : cases) {
        const BezierPath path = BezierPath::arc({50, 50}, 10, c.start, c.end, c.clockwise);
        ASSERT_FALSE(path.isEmpty()) << c.name;
        EXPECT_NEAR(path.elements().front().points[0].x, 50 + 10 * std::cos(c.start), 1e-9) << c.name;
        const Point last = endOf(path.elements().back());
        EXPECT_NEAR(last.x, 50 + 10 * std::cos(c.start + c.sweep), 1e-9) << c.name;
        EXPECT_NEAR(last.y, 50 + 10 * std::sin(c.start + c.sweep), 1e-9) << c.name;
        // Every segment's middle lies on the circle (within a cubic's error) and on the drawn side.
        Point from = path.elements().front().points[0];
        // Element 0 only supplies the starting point, so segments begin at 1, and each one starts
        // where the previous one ended.
        for (std::size_t i = 1; i < path.elements().size(); ++i) {
            const auto& e = path.elements()[i];
            ASSERT_EQ(e.kind, Kind::CurveTo) << c.name;
            const Point mid = cubicAt(from, e, 0.5);
            EXPECT_NEAR(std::hypot(mid.x - 50, mid.y - 50), 10, 0.01) << c.name;
            from = e.points[2];
        }
        const Point firstMid = cubicAt(path.elements()[0].points[0], path.elements()[1], 0.5);
        const double midAngle = std::atan2(firstMid.y - 50, firstMid.x - 50);
        // End points cannot tell a full circle's direction, so the first segment's middle does.
        // The sine of its offset from the start is positive for a growing angle, and it ignores
        // the jump of 2 * pi that atan2 may introduce.
        EXPECT_GT(std::sin(midAngle - c.start) * (c.sweep > 0 ? 1 : -1), 0) << c.name << ": wrong direction";
    }
}

TEST(LayerShapeTest, RoundedRectRoundsOnlyTheAskedCorners) {
    const Rect r{0, 0, 100, 60};
    const BezierPath top = BezierPath::roundedRect(r, RectCorner::TopLeft | RectCorner::TopRight, {10, 10});
    int curves = 0;
    bool bottomCornersSharp = false, bottomRightSharp = false;
    for (const auto& e : top.elements()) {
        if (e.kind == Kind::CurveTo) ++curves;
        // A square corner shows up as a line ending exactly on it; a rounded one would stop short
        // and curve.
        if (e.kind == Kind::LineTo && e.points[0] == Point{0, 60}) bottomCornersSharp = true;
        if (e.kind == Kind::LineTo && e.points[0] == Point{100, 60}) bottomRightSharp = true;
    }
    EXPECT_EQ(curves, 2);
    EXPECT_TRUE(bottomCornersSharp && bottomRightSharp);
    EXPECT_EQ(top.bounds(), r);

    const BezierPath huge = BezierPath::roundedRect(r, 500);
    EXPECT_EQ(huge.bounds(), r) << "a radius beyond half the side is capped";
    // A zero radius must give the very same elements as a plain rectangle, with no degenerate
    // curves.
    EXPECT_EQ(BezierPath::roundedRect(r, 0), BezierPath::rect(r));
}

TEST(LayerShapeTest, OvalAndTransformedPaths) {
    BezierPath oval = BezierPath::ovalIn({10, 20, 40, 20});
    const Rect b = oval.bounds();
    EXPECT_NEAR(b.minX(), 10, 1e-9);
    EXPECT_NEAR(b.maxY(), 40, 1e-9);
    oval.apply(AffineTransform::makeTranslation(5, 5));
    EXPECT_NEAR(oval.bounds().minX(), 15, 1e-9);
    // An oval without width yields an empty path, not a flattened curve.
    EXPECT_TRUE(BezierPath::ovalIn({0, 0, 0, 10}).isEmpty());

    BezierPath lines;
    lines.lineTo({1, 1}); // a line on an empty path starts it
    lines.addQuadCurve({4, 0}, {2, 3});
    lines.close();
    EXPECT_EQ(lines.elements().front().kind, Kind::MoveTo);
    // Before closing, the current point was the curve's end, (4, 0).
    EXPECT_EQ(lines.currentPoint(), (Point{1, 1})) << "close returns to the start of the subpath";
}

TEST(LayerShapeTest, ShapeLayerDefaultsAndClamps) {
    ShapeLayer shape;
    EXPECT_EQ(shape.fillColor(), Color::black());
    EXPECT_FALSE(shape.strokeColor());
    // Stroke positions are fractions of the path, held within 0 to 1: 1.4 becomes 1 and -1 becomes
    // 0.
    shape.setStrokeEnd(1.4);
    shape.setStrokeStart(-1);
    EXPECT_EQ(shape.strokeEnd(), 1);
    EXPECT_EQ(shape.strokeStart(), 0);
    // A colour offered for a numeric key is refused through the return value.
    EXPECT_FALSE(shape.setValueForKeyPath("strokeEnd", Color::white())) << "wrong kind of value";
}

} // namespace
