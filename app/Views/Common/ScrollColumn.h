#pragma once

#include "platform/ui/layout/AnchorKinds.h"

namespace ui {
class ScrollView;
class View;
} // namespace ui

// A page that scrolls only vertically: `scrollView` fills `root` from `top` to the bottom edge,
// and `content` fills the scroll view with the scroll view's width, so the content's height
// (from its own constraints) decides how far it scrolls.
void pinScrollColumn(ui::View& root, const ui::LayoutYAxisAnchor& top, ui::ScrollView& scrollView, ui::View& content);
