/*
 * Builds vector paths as a flat list of move, line, curve and close elements, then measures, joins
 * or transforms them. The shape factories go through the same calls a user of the class makes, and
 * arcs become cubic curves before they reach the list. Two points travel beside the list: the
 * current point, where the next segment begins, and the start of the subpath, to which closing
 * returns. A method that changes the list has to keep both in step, as they are not worked out
 * again from the elements.
 */
#include "platform/ui/drawing/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

constexpr double pi = std::numbers::pi;

} // namespace

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.moveTo({r.minX(), r.minY()});
    p.lineTo({r.maxX(), r.minY()});
    p.lineTo({r.maxX(), r.maxY()});
    p.lineTo({r.minX(), r.maxY()});
    p.close();
    return p;
}

BezierPath BezierPath::ovalIn(const Rect& r) {
    BezierPath p;
    const double rx = r.width() / 2, ry = r.height() / 2;
    if (rx <= 0 || ry <= 0) return p;
    // An arc has one radius, so the ellipse starts as a unit circle about the origin that is
    // stretched and then moved. For a 100 by 50 rectangle at the origin, the first point (1, 0)
    // ends at (100, 25).
    p.addArc({0, 0}, 1, 0, 2 * pi, true);
    p.close();
    p.apply(AffineTransform::makeScale(rx, ry).concatenating(AffineTransform::makeTranslation(r.midX(), r.midY())));
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double cornerRadius) {
    return roundedRect(r, RectCorner::AllCorners, {cornerRadius, cornerRadius});
}

BezierPath BezierPath::roundedRect(const Rect& r, unsigned corners, Size radii) {
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Half the side is the limit, so the curves of two neighbouring corners can meet but not
    // overlap.
    const double rx = std::clamp(radii.width, 0.0, r.width() / 2);
    const double ry = std::clamp(radii.height, 0.0, r.height() / 2);
    if (rx <= 0 || ry <= 0) return rect(r);
    // Magic number for a quarter ellipse as one cubic curve.
    constexpr double k = 0.5522847498307936;
    const auto rounded = [corners](unsigned bit) { return (corners & bit) != 0; };
    BezierPath p;
    // Starts past the top left curve, which is drawn last and ends here. With a 100 by 40
    // rectangle at the origin and radii of 10, the path runs from (10, 0) to (90, 0), then curves
    // to (100, 10) through (95.52, 0) and (100, 4.48).
    p.moveTo({x0 + (rounded(RectCorner::TopLeft) ? rx : 0), y0});
    if (rounded(RectCorner::TopRight)) {
        p.lineTo({x1 - rx, y0});
        p.addCurve({x1, y0 + ry}, {x1 - rx + rx * k, y0}, {x1, y0 + ry - ry * k});
    } else {
        p.lineTo({x1, y0});
    }
    if (rounded(RectCorner::BottomRight)) {
        p.lineTo({x1, y1 - ry});
        p.addCurve({x1 - rx, y1}, {x1, y1 - ry + ry * k}, {x1 - rx + rx * k, y1});
    } else {
        p.lineTo({x1, y1});
    }
    if (rounded(RectCorner::BottomLeft)) {
        p.lineTo({x0 + rx, y1});
        p.addCurve({x0, y1 - ry}, {x0 + rx - rx * k, y1}, {x0, y1 - ry + ry * k});
    } else {
        p.lineTo({x0, y1});
    }
    if (rounded(RectCorner::TopLeft)) {
        p.lineTo({x0, y0 + ry});
        p.addCurve({x0 + rx, y0}, {x0, y0 + ry - ry * k}, {x0 + rx - rx * k, y0});
    }
    p.close();
    return p;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    BezierPath p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void BezierPath::moveTo(Point p) {
    elements_.push_back({Element::Kind::MoveTo, {p}});
    current_ = subpathStart_ = p;
}

void BezierPath::lineTo(Point p) {
    // The first element of a path has to be a MoveTo, so a line with nothing before it only sets
    // the start.
    if (elements_.empty()) {
        moveTo(p);
        return;
    }
    elements_.push_back({Element::Kind::LineTo, {p}});
    current_ = p;
}

void BezierPath::addQuadCurve(Point end, Point control) {
    if (elements_.empty()) moveTo(current_);
    elements_.push_back({Element::Kind::QuadCurveTo, {control, end}});
    current_ = end;
}

void BezierPath::addCurve(Point end, Point control1, Point control2) {
    if (elements_.empty()) moveTo(current_);
    elements_.push_back({Element::Kind::CurveTo, {control1, control2, end}});
    current_ = end;
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    const auto at = [&](double angle) {
        return Point{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
    };
    double sweep = endAngle - startAngle;
    // Clockwise on screen means increasing angle with y pointing down.
    if (clockwise) {
        // fmod keeps the sign, so a backward sweep becomes the forward one to the same end: 3π/2
        // to π/2 gives -π, then π. A span of a full turn or more is cut to one turn below.
        if (sweep < 0) sweep = std::fmod(sweep, 2 * pi) + 2 * pi;
        if (std::abs(endAngle - startAngle) >= 2 * pi) sweep = 2 * pi;
    } else {
        if (sweep > 0) sweep = std::fmod(sweep, 2 * pi) - 2 * pi;
        if (std::abs(endAngle - startAngle) >= 2 * pi) sweep = -2 * pi;
    }
    const Point start = at(startAngle);
    if (elements_.empty()) moveTo(start);
    else lineTo(start);
    if (radius <= 0 || sweep == 0) return;
    // One curve covers a quarter turn at most: 3π/4 takes two. The small tolerance stops a
    // rounding error from adding a segment to an exact quarter.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (pi / 2) - 1e-9)));
    const double step = sweep / segments;
    // Distance of the control points along the tangents, as a share of the radius: about 0.5523
    // for a quarter turn. It takes the sign of the step, which turns the tangents round for an
    // anticlockwise arc.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        const double next = angle + step;
        const Point p0 = at(angle), p3 = at(next);
        const Point c1{p0.x - k * radius * std::sin(angle), p0.y + k * radius * std::cos(angle)};
        const Point c2{p3.x + k * radius * std::sin(next), p3.y - k * radius * std::cos(next)};
        addCurve(p3, c1, c2);
        angle = next;
    }
}

void BezierPath::close() {
    if (elements_.empty()) return;
    elements_.push_back({Element::Kind::Close, {}});
    current_ = subpathStart_;
}

void BezierPath::append(const BezierPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    if (!other.elements_.empty()) {
        current_ = other.current_;
        subpathStart_ = other.subpathStart_;
    }
}

void BezierPath::removeAllPoints() {
    elements_.clear();
    current_ = subpathStart_ = {};
}

void BezierPath::apply(const AffineTransform& t) {
    for (Element& e : elements_)
        for (Point& p : e.points) p = t.apply(p);
    current_ = t.apply(current_);
    subpathStart_ = t.apply(subpathStart_);
}

Rect BezierPath::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element& e : elements_) {
        // Only the slots this kind uses are measured; the rest hold no point of the path and would
        // stretch the box.
        const int count = e.kind == Element::Kind::Close ? 0
                          : e.kind == Element::Kind::CurveTo ? 3
                          : e.kind == Element::Kind::QuadCurveTo ? 2
                                                                  : 1;
        for (int i = 0; i < count; ++i) {
            const Point p = e.points[i];
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

} // namespace ui
