#pragma once

#include <memory>
#include <optional>

#include "platform/core/Geometry.h"

namespace ui {

class View;

enum class PopoverArrowDirection : unsigned { Up = 1u << 0, Down = 1u << 1, Left = 1u << 2, Right = 1u << 3, Any = 0xFu };

// Where a sheet would point when shown as a popover on a large screen. A phone shows alerts,
// action sheets and share sheets full width, so the anchor is kept for callers that set it and
// otherwise unused.
class PopoverPresentationController {
public:
    View* sourceView() const { return sourceView_.lock().get(); }
    void setSourceView(const std::shared_ptr<View>& view) { sourceView_ = view; }
    const std::optional<core::Rect>& sourceRect() const { return sourceRect_; }
    void setSourceRect(core::Rect rect) { sourceRect_ = rect; }
    // Bit flags of PopoverArrowDirection; 0 draws no arrow.
    unsigned permittedArrowDirections() const { return arrowDirections_; }
    void setPermittedArrowDirections(unsigned directions) { arrowDirections_ = directions; }

private:
    std::weak_ptr<View> sourceView_;
    std::optional<core::Rect> sourceRect_;
    unsigned arrowDirections_ = static_cast<unsigned>(PopoverArrowDirection::Any);
};

} // namespace ui
