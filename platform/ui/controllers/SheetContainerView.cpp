/*
 * Runs the layout handler, if one is set, after the base layout.
 */
#include "platform/ui/controllers/SheetContainerView.h"

namespace ui {

SheetContainerView::~SheetContainerView() = default;

void SheetContainerView::layoutSubviews() {
    View::layoutSubviews();
    if (layoutHandler_) layoutHandler_();
}

} // namespace ui
