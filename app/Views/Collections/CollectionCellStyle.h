#pragma once

#include <memory>
#include <string>

#include "platform/ui/text/AttributedString.h"

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

// The look the three collection cells share: a rounded surface card, a symbol tile and two lines.
namespace Collections::CellStyle {

// Rounded surface background; the card does not clip what it holds.
void applyCardLook(ui::View& contentView);
// A tile showing the system symbol `symbol` in the primary colour, corners rounded by `cornerRadius`.
std::shared_ptr<ui::ImageView> makeSymbolTile(const std::string& symbol, double cornerRadius);
// The first line (14 pt semibold, primary text) or the second (12 pt, secondary text).
std::shared_ptr<ui::Label> makeTitleLabel(ui::TextAlignment alignment, int lines);
std::shared_ptr<ui::Label> makeSubtitleLabel(ui::TextAlignment alignment);

} // namespace Collections::CellStyle
