#pragma once

#include <memory>

namespace ui {
class Font;
class TextView;
} // namespace ui

// The grey box of text the AI tools type a prompt into and read an answer in: rounded, 12 pt
// inside, of the height its screen gives it. Text longer than the box scrolls inside it, and the
// edge it runs on past fades out, so that a long answer says there is more rather than cutting a
// line in two.
std::shared_ptr<ui::TextView> makeTextBox(const ui::Font& font, double cornerRadius, bool editable);
