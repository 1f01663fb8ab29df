#pragma once

#include "platform/ui/text/Font.h"

// The seven type styles of the app, all of the system font. Each is made once, on first read.
namespace AppFonts {

const ui::Font& title();      // 20 semibold
const ui::Font& subtitle();   // 16 medium
const ui::Font& body();       // 14 regular
const ui::Font& caption();    // 12 regular
const ui::Font& small();      // 10 regular
const ui::Font& largeTitle(); // 28 bold
const ui::Font& headline();   // 17 semibold

} // namespace AppFonts
