#pragma once

#include <string>

namespace ui {
class Label;
} // namespace ui

// Lets a label's figure (an amount, a count) show whole however long it gets: it is drawn smaller
// as the room runs out, never below the app's smallest type size (AppFonts::small), and what still
// does not fit at that size wraps onto another line between figures (at a space, a "/" or a
// word), never inside one unless a single figure is wider than the row; the label grows for it.
// The label's own font stays its size when the figure fits.
void fitFigure(ui::Label& label);

// For a text that keeps to its lines (a count beside its symbol in a row of them, a name, a
// button's title): drawn smaller as the room runs out, never below the app's smallest type size;
// past that the label's own line break mode applies.
void shrinkText(ui::Label& label);

// The width `text` takes on one line in the label's font drawn at the app's smallest type size:
// the least room a column holding a single figure needs for it not to wrap inside the figure, or
// a name to show whole on one line.
double smallestTextWidth(const ui::Label& label, const std::string& text);
