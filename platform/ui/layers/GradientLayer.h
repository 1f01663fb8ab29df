#pragma once

#include <vector>

#include "platform/ui/layers/Layer.h"

namespace ui {

enum class GradientType { Axial, Radial, Conic };

// Fills its bounds with a colour gradient. Points are in unit coordinates of the bounds:
// (0,0) top-left, (1,1) bottom-right; the default runs top to bottom.
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> make();
    GradientLayer() = default;

    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    // Empty: the colours are spread evenly.
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations);
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p);
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point p);
    GradientType type() const { return type_; }
    void setType(GradientType type);

    // Adds "colors", "locations", "startPoint" and "endPoint".
    std::optional<AnimatableValue> valueForKeyPath(std::string_view keyPath) const override;
    bool setValueForKeyPath(std::string_view keyPath, const AnimatableValue& value) override;

protected:
    GradientLayer(const GradientLayer&) = default;
    std::shared_ptr<Layer> copyProperties() const override;

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
    GradientType type_ = GradientType::Axial;
};

} // namespace ui
