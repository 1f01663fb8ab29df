#pragma once

namespace ui {
class Label;
} // namespace ui

// Lets a label's figure (an amount, a count) show whole however long it gets: it is drawn smaller
// as the room runs out, never below the app's smallest type size (AppFonts::small), and what still
// does not fit at that size wraps onto another line, the label growing for it. The label's own font
// stays its size when the figure fits.
void fitFigure(ui::Label& label);
