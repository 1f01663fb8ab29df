/*
 * Builds each type style in a function-local static on its first call and then returns a reference
 * to that same font, so repeated use creates no new fonts and a changed size or weight here
 * reaches every caller.
 */
#include "Constants/AppFonts.h"

namespace AppFonts {

const ui::Font& title() {
    static const ui::Font font = ui::Font::systemFont(20, ui::FontWeight::Semibold);
    return font;
}

const ui::Font& subtitle() {
    static const ui::Font font = ui::Font::systemFont(16, ui::FontWeight::Medium);
    return font;
}

const ui::Font& body() {
    static const ui::Font font = ui::Font::systemFont(14, ui::FontWeight::Regular);
    return font;
}

const ui::Font& caption() {
    static const ui::Font font = ui::Font::systemFont(12, ui::FontWeight::Regular);
    return font;
}

const ui::Font& small() {
    static const ui::Font font = ui::Font::systemFont(10, ui::FontWeight::Regular);
    return font;
}

const ui::Font& largeTitle() {
    static const ui::Font font = ui::Font::systemFont(28, ui::FontWeight::Bold);
    return font;
}

// Only one point larger than subtitle, but semibold where subtitle is medium.
const ui::Font& headline() {
    static const ui::Font font = ui::Font::systemFont(17, ui::FontWeight::Semibold);
    return font;
}

} // namespace AppFonts
