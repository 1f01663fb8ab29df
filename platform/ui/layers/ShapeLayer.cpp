/*
 * Applies changes to a shape's path, colours and stroke settings and exposes six of them by key
 * path. Each setter adjusts its value if a range applies, returns early when nothing differs, and
 * otherwise stores it and calls didChange(). The key path writer goes through those same setters,
 * so values set by name are clamped and reported like direct ones. Names or value types not
 * handled here are passed on to Layer.
 */
#include "platform/ui/layers/ShapeLayer.h"

#include <algorithm>

namespace ui {

std::shared_ptr<ShapeLayer> ShapeLayer::make() { return std::make_shared<ShapeLayer>(); }

// Uses new because the copy constructor is protected, where std::make_shared could not reach it.
std::shared_ptr<Layer> ShapeLayer::copyProperties() const { return std::shared_ptr<ShapeLayer>(new ShapeLayer(*this)); }

// The adjustment runs before the comparison, so an out-of-range value that clamps to the current
// one reports no change: with lineWidth_ at 0, setLineWidth(-3) becomes 0 and returns early. An
// empty last argument leaves the value as given.
#define ORV_SHAPE_SETTER(Name, member, Type, adjust)                                                                   \
    void ShapeLayer::Name(Type value) {                                                                               \
        adjust;                                                                                                       \
        if (member == value) return;                                                                                  \
        member = std::move(value);                                                                                    \
        didChange();                                                                                                  \
    }

ORV_SHAPE_SETTER(setPath, path_, std::optional<BezierPath>, )
ORV_SHAPE_SETTER(setFillColor, fillColor_, std::optional<Color>, )
ORV_SHAPE_SETTER(setFillRule, fillRule_, FillRule, )
ORV_SHAPE_SETTER(setStrokeColor, strokeColor_, std::optional<Color>, )
ORV_SHAPE_SETTER(setLineWidth, lineWidth_, double, value = std::max(0.0, value))
ORV_SHAPE_SETTER(setLineCap, lineCap_, LineCap, )
ORV_SHAPE_SETTER(setLineJoin, lineJoin_, LineJoin, )
ORV_SHAPE_SETTER(setMiterLimit, miterLimit_, double, )
ORV_SHAPE_SETTER(setLineDashPattern, lineDashPattern_, std::vector<double>, )
ORV_SHAPE_SETTER(setLineDashPhase, lineDashPhase_, double, )
ORV_SHAPE_SETTER(setStrokeStart, strokeStart_, double, value = std::clamp(value, 0.0, 1.0))
ORV_SHAPE_SETTER(setStrokeEnd, strokeEnd_, double, value = std::clamp(value, 0.0, 1.0))

#undef ORV_SHAPE_SETTER

std::optional<AnimatableValue> ShapeLayer::valueForKeyPath(std::string_view k) const {
    if (k == "strokeStart") return strokeStart_;
    if (k == "strokeEnd") return strokeEnd_;
    if (k == "lineWidth") return lineWidth_;
    if (k == "lineDashPhase") return lineDashPhase_;
    // A missing colour reads as clear, so a caller asking by name gets a Color instead of nothing.
    if (k == "fillColor") return fillColor_.value_or(Color::clear());
    if (k == "strokeColor") return strokeColor_.value_or(Color::clear());
    return Layer::valueForKeyPath(k);
}

// A known name counts only with the matching value type; "strokeEnd" with a Color falls through to
// Layer. True means the value was accepted, even if it was clamped or equal to the old one.
bool ShapeLayer::setValueForKeyPath(std::string_view k, const AnimatableValue& v) {
    const double* d = std::get_if<double>(&v);
    const Color* c = std::get_if<Color>(&v);
    if (k == "strokeStart" && d) setStrokeStart(*d);
    else if (k == "strokeEnd" && d) setStrokeEnd(*d);
    else if (k == "lineWidth" && d) setLineWidth(*d);
    else if (k == "lineDashPhase" && d) setLineDashPhase(*d);
    else if (k == "fillColor" && c) setFillColor(*c);
    else if (k == "strokeColor" && c) setStrokeColor(*c);
    else return Layer::setValueForKeyPath(k, v);
    return true;
}

} // namespace ui
