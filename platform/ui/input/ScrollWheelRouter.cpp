#include "platform/ui/input/ScrollWheelRouter.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Window.h"

namespace ui {

void ScrollWheelRouter::scroll(core::Point location, core::Size delta) {
    const auto keep = window_.weak_from_this().lock();
    for (View* view = window_.hitTest(location, nullptr); view; view = view->superview()) {
        auto* scrollView = dynamic_cast<ScrollView*>(view);
        if (!scrollView) continue;
        // The wheel moves the content along the screen's axes: a flipped or turned list takes the
        // movement in its own coordinates.
        const core::Point origin = scrollView->convertPointFrom({0, 0}, nullptr);
        const core::Point moved = scrollView->convertPointFrom({delta.width, delta.height}, nullptr);
        if (scrollView->scrollByWheel({moved.x - origin.x, moved.y - origin.y})) return;
    }
}

} // namespace ui
