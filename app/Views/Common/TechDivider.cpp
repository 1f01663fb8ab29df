/*
 * Draws a separator as a plain coloured view that fixes its own height at 1 and leaves its width
 * to layout.
 */
#include "Views/Common/TechDivider.h"

#include "Constants/AppColors.h"

TechDivider::TechDivider() : TechDivider(ui::Rect{}) {}

TechDivider::TechDivider(const ui::Rect& frame) : ui::View(frame) { setupUI(); }

TechDivider::~TechDivider() = default;

ui::Size TechDivider::intrinsicContentSize() const { return {ui::View::noIntrinsicMetric, 1}; }

void TechDivider::setupUI() { setBackgroundColor(AppColors::divider()); }
