/*
 * Backs the view with subtle glass that follows its size, with both layers rounded alike.
 */
#include "Views/Common/LiquidGlassTabIndicator.h"

#include "Views/Common/LiquidGlassView.h"

LiquidGlassTabIndicator::LiquidGlassTabIndicator() : LiquidGlassTabIndicator(ui::Rect{}) {}

LiquidGlassTabIndicator::LiquidGlassTabIndicator(const ui::Rect& frame)
    : ui::View(frame),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)) {
    setupUI();
}

LiquidGlassTabIndicator::~LiquidGlassTabIndicator() = default;

void LiquidGlassTabIndicator::setupUI() {
    // Replaces the radius of 16 that the glass gave its own layer when constructed.
    glassView->layer().setCornerRadius(4);
    LiquidGlassView::fill(*this, glassView);
    layer().setCornerRadius(4);
}
