/*
 * Backs the bar with one prominent glass view, which LiquidGlassView::fill pins to the edges so
 * that it follows the bar's size.
 */
#include "Views/Common/LiquidGlassTabBar.h"

#include "Views/Common/LiquidGlassView.h"

LiquidGlassTabBar::LiquidGlassTabBar() : LiquidGlassTabBar(ui::Rect{}) {}

LiquidGlassTabBar::LiquidGlassTabBar(const ui::Rect& frame)
    : ui::View(frame),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)) {
    setupUI();
}

LiquidGlassTabBar::~LiquidGlassTabBar() = default;

void LiquidGlassTabBar::setupUI() { LiquidGlassView::fill(*this, glassView); }
