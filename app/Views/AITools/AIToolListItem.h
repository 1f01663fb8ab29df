#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/drawing/Color.h"

// One card of the AI toolbox, as the toolbox shows it and its item page takes it.
struct AIToolListItem {
    int64_t id = 0;
    std::string name;
    // A system symbol's name.
    std::string icon;
    std::string description;
    // The tool type ("image_gen"...), which picks the card's colour, badge and screen.
    std::string category;
    ui::Color color;
};
