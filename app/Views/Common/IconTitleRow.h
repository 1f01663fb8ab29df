#pragma once

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

// The look of a settings-style row, shared by list cells: a 28-point icon tinted in the primary
// colour 16 in from the leading edge and centred, a medium 16-point title 12 after it and 12 from
// the top, and a 12-point subtitle under the title, 2 below it and 12 above the bottom. Adds the
// three views to `content` and lays them out.
void layoutIconTitleRow(ui::View& content, ui::ImageView& icon, ui::Label& title, ui::Label& subtitle);
