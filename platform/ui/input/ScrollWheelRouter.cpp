#include "platform/ui/input/ScrollWheelRouter.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Window.h"

namespace ui {

void ScrollWheelRouter::scroll(core::Point location, core::Size delta) {
    const auto keep = window_.weak_from_this().lock();
    for (View* view = window_.hitTest(location, nullptr); view; view = view->superview()) {
        auto* scrollView = dynamic_cast<ScrollView*>(view);
        if (scrollView && scrollView->scrollByWheel({delta.width, delta.height})) return;
    }
}

} // namespace ui
