#pragma once

namespace ui {

// The axis a position anchor lies on; anchors of different axes cannot be related.
enum class AnchorAxis : unsigned char { X, Y };

template <AnchorAxis Axis>
class LayoutAxisAnchor;
// Horizontal positions: left, right, leading, trailing, centerX.
using LayoutXAxisAnchor = LayoutAxisAnchor<AnchorAxis::X>;
// Vertical positions: top, bottom, centerY and the baselines.
using LayoutYAxisAnchor = LayoutAxisAnchor<AnchorAxis::Y>;

} // namespace ui
