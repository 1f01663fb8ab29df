/*
 * Holds the path and the fill and stroke settings of a layer that draws a shape. Getters return
 * the stored state directly, while changes go through setters that can clamp and report them. The
 * key path overrides give access by name to the numeric and colour settings, falling back to Layer
 * for the rest.
 */
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/layers/Layer.h"

namespace ui {

// For two nested circles drawn in the same direction, NonZero fills the inner one too, while
// EvenOdd leaves it as a hole, since a ray from its centre crosses two outlines.
enum class FillRule { NonZero, EvenOdd };

// Draws a path in its own coordinates: filled, then stroked. strokeStart and strokeEnd (0...1)
// pick the part of the path's length that is stroked.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make();
    ShapeLayer() = default;

    // Empty until a path is set. The reference is to the layer's own member, so a later setPath
    // changes what it shows.
    const std::optional<BezierPath>& path() const { return path_; }
    void setPath(std::optional<BezierPath> path);
    // Nothing: not filled. Default black, as on the phone.
    const std::optional<Color>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> color);
    FillRule fillRule() const { return fillRule_; }
    void setFillRule(FillRule rule);
    // Nothing (the default): not stroked.
    const std::optional<Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> color);
    double lineWidth() const { return lineWidth_; }
    // Negative widths are stored as 0.
    void setLineWidth(double width);
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin join);
    double miterLimit() const { return miterLimit_; }
    void setMiterLimit(double limit);
    const std::vector<double>& lineDashPattern() const { return lineDashPattern_; }
    void setLineDashPattern(std::vector<double> pattern);
    double lineDashPhase() const { return lineDashPhase_; }
    void setLineDashPhase(double phase);
    double strokeStart() const { return strokeStart_; }
    // Clamped to 0...1 independently of strokeEnd; setting one never moves the other.
    void setStrokeStart(double value);
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double value);

    // Adds "strokeStart", "strokeEnd", "lineWidth", "fillColor", "strokeColor", "lineDashPhase".
    std::optional<AnimatableValue> valueForKeyPath(std::string_view keyPath) const override;
    bool setValueForKeyPath(std::string_view keyPath, const AnimatableValue& value) override;

protected:
    // Protected so that outside code cannot copy a layer by value; copyProperties() uses it to
    // duplicate the members.
    ShapeLayer(const ShapeLayer&) = default;
    std::shared_ptr<Layer> copyProperties() const override;

private:
    std::optional<BezierPath> path_;
    std::optional<Color> fillColor_ = Color::black();
    FillRule fillRule_ = FillRule::NonZero;
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
    LineCap lineCap_ = LineCap::Butt;
    LineJoin lineJoin_ = LineJoin::Miter;
    double miterLimit_ = 10;
    std::vector<double> lineDashPattern_;
    double lineDashPhase_ = 0;
    double strokeStart_ = 0;
    // Together with a start of 0 this selects the whole path.
    double strokeEnd_ = 1;
};

} // namespace ui
