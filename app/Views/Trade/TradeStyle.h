#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/Font.h"

namespace ui {
class Button;
class Color;
class ImageView;
class Label;
class View;
} // namespace ui

// The look the mall's screens share: rounded dark cards, labels, the product symbol that stands
// in for every product picture, and money written "¥" with two decimals.
namespace Trade {

std::shared_ptr<ui::Label> makeLabel(double size, ui::FontWeight weight, const ui::Color& color, int lines = 1);
// A card of `darkSurface` with the given corner radius.
std::shared_ptr<ui::View> makeCard(double cornerRadius);
// A system symbol tinted `tint`, fitted, on `background` (clear when none).
std::shared_ptr<ui::ImageView> makeSymbolView(const std::string& symbol, const ui::Color& tint,
                                              const ui::Color* background = nullptr, double cornerRadius = 0);
// A rounded, filled button with a title in white.
std::shared_ptr<ui::Button> makeFilledButton(const std::string& title, double fontSize, double cornerRadius);
// A bar along the bottom of a screen: `darkSurface` with a 1 pt border.
std::shared_ptr<ui::View> makeBottomBar();
// Adds `list` and `bar` to `root`: the list from the safe area's top down to the bar, the bar of
// `barHeight` along the safe area's bottom, both full width.
void addListAboveBar(ui::View& root, const std::shared_ptr<ui::View>& list, const std::shared_ptr<ui::View>& bar,
                     double barHeight);
// The empty, clear header above each section of the order screens.
std::shared_ptr<ui::View> makeClearHeader();

// Shows a product's original price struck through when it is above the price; otherwise the label
// is emptied (a reused card keeps no struck price).
void showOriginalPrice(ui::Label& label, std::optional<double> originalPrice, double price);

} // namespace Trade
