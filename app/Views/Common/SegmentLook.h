#pragma once

#include <optional>

#include "platform/ui/drawing/Color.h"
#include "platform/ui/text/Font.h"

namespace ui {
class SegmentedControl;
}

// How a row of segments looks: the selected segment filled with `tint`, its title in
// `selectedText`, the other titles in the secondary text colour, each in its font where one is
// given (the control's own otherwise).
struct SegmentLook {
    ui::Color tint;
    ui::Color selectedText;
    std::optional<ui::Font> font = std::nullopt;
    std::optional<ui::Font> selectedFont = std::nullopt;
};

void applySegmentLook(ui::SegmentedControl& segments, const SegmentLook& look);
