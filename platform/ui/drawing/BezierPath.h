#pragma once

#include <vector>

#include "platform/ui/drawing/AffineTransform.h"

namespace ui {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Which corners a rounded rectangle (or a layer's corner radius) rounds.
struct RectCorner {
    enum : unsigned {
        TopLeft = 1u << 0,
        TopRight = 1u << 1,
        BottomLeft = 1u << 2,
        BottomRight = 1u << 3,
        AllCorners = TopLeft | TopRight | BottomLeft | BottomRight,
    };
};

// A path of lines and cubic or quadratic curves. Arcs, ovals and rounded corners are stored as
// cubic curves, so a drawing back end needs only the four element kinds.
class BezierPath {
public:
    struct Element {
        enum class Kind { MoveTo, LineTo, QuadCurveTo, CurveTo, Close };
        Kind kind;
        // MoveTo/LineTo: points[0]; QuadCurveTo: control, end; CurveTo: control1, control2, end.
        Point points[3] = {};
        bool operator==(const Element&) const = default;
    };

    BezierPath() = default;
    static BezierPath rect(const Rect& r);
    static BezierPath ovalIn(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double cornerRadius);
    // Only the corners in `corners` (RectCorner bits) are rounded, each with `radii` (width for x, height for y).
    static BezierPath roundedRect(const Rect& r, unsigned corners, Size radii);
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point p);
    void lineTo(Point p);
    void addQuadCurve(Point end, Point control);
    void addCurve(Point end, Point control1, Point control2);
    // Angles in radians from the +x axis; clockwise as seen on screen (y down). Starts with a line
    // from the current point, or a move when the path is empty.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath& other);
    void removeAllPoints();
    void apply(const AffineTransform& t);

    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const { return current_; }
    const std::vector<Element>& elements() const { return elements_; }
    // Bounding box of every point, control points included.
    Rect bounds() const;

    // Stroke attributes for views that draw the path themselves.
    double lineWidth = 1.0;
    LineCap lineCapStyle = LineCap::Butt;
    LineJoin lineJoinStyle = LineJoin::Miter;

    bool operator==(const BezierPath& o) const { return elements_ == o.elements_; }

private:
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
};

} // namespace ui
