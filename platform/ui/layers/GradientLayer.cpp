/*
 * Stores the description of a colour gradient and reports edits to it; no drawing happens here.
 * Setters skip equal values and otherwise call didChange, so a host sees a new change generation
 * only for real edits. Four of the properties can also be reached by key path, and other paths go
 * on to Layer.
 */
#include "platform/ui/layers/GradientLayer.h"

namespace ui {

std::shared_ptr<GradientLayer> GradientLayer::make() { return std::make_shared<GradientLayer>(); }

std::shared_ptr<Layer> GradientLayer::copyProperties() const {
    // Uses plain new because std::make_shared cannot reach the protected copy constructor.
    return std::shared_ptr<GradientLayer>(new GradientLayer(*this));
}

void GradientLayer::setColors(std::vector<Color> colors) {
    if (colors_ == colors) return;
    colors_ = std::move(colors);
    didChange();
}

void GradientLayer::setLocations(std::vector<double> locations) {
    if (locations_ == locations) return;
    locations_ = std::move(locations);
    didChange();
}

void GradientLayer::setStartPoint(Point p) {
    if (startPoint_ == p) return;
    startPoint_ = p;
    didChange();
}

void GradientLayer::setEndPoint(Point p) {
    if (endPoint_ == p) return;
    endPoint_ = p;
    didChange();
}

void GradientLayer::setType(GradientType type) {
    if (type_ == type) return;
    type_ = type;
    didChange();
}

// The gradient type has no key path, so it can be changed only through setType.
std::optional<AnimatableValue> GradientLayer::valueForKeyPath(std::string_view k) const {
    if (k == "colors") return colors_;
    if (k == "locations") return locations_;
    if (k == "startPoint") return startPoint_;
    if (k == "endPoint") return endPoint_;
    return Layer::valueForKeyPath(k);
}

bool GradientLayer::setValueForKeyPath(std::string_view k, const AnimatableValue& v) {
    // A known path holding the wrong kind of value fails its test and falls through to Layer,
    // which decides the result.
    if (k == "colors" && std::holds_alternative<std::vector<Color>>(v)) setColors(std::get<std::vector<Color>>(v));
    else if (k == "locations" && std::holds_alternative<std::vector<double>>(v)) setLocations(std::get<std::vector<double>>(v));
    else if (k == "startPoint" && std::holds_alternative<Point>(v)) setStartPoint(std::get<Point>(v));
    else if (k == "endPoint" && std::holds_alternative<Point>(v)) setEndPoint(std::get<Point>(v));
    else return Layer::setValueForKeyPath(k, v);
    return true;
}

} // namespace ui
