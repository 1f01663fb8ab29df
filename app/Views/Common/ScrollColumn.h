#pragma once

#include "platform/core/Geometry.h"
#include "platform/ui/layout/AnchorKinds.h"

namespace ui {
class ScrollView;
class View;
} // namespace ui

// `content` as the one column of `scrollView`, added to it: it fills what scrolls, `insets` in from
// its edges, and is as wide as the scroll view less the insets at its sides, so the content's
// height (from its own constraints) decides how far it scrolls. For a scroll view its screen places
// itself (below a bar, above a button).
void fillScrollColumn(ui::ScrollView& scrollView, ui::View& content, const core::EdgeInsets& insets = {});

// A page that scrolls only vertically: `scrollView` fills `root` from `top` to the bottom edge, and
// `content` is its column (fillScrollColumn).
void pinScrollColumn(ui::View& root, const ui::LayoutYAxisAnchor& top, ui::ScrollView& scrollView, ui::View& content,
                     const core::EdgeInsets& insets = {});
