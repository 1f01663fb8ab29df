#pragma once

#include <variant>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/Color.h"

namespace ui {

// A value a layer property takes along an animation.
using AnimatableValue = std::variant<double, Point, Size, Rect, AffineTransform, Color, std::vector<Color>,
                                     std::vector<double>>;

// The value `t` of the way from `from` to `to` (t may leave 0...1 for springs). Values of different
// kinds, or lists of different lengths, jump at the half-way mark.
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t);

} // namespace ui
