/*
 * Styles a card from its current style in one place, applyStyle, which runs at construction and
 * again after each setStyle.
 */
#include "Views/Common/TechCardView.h"

#include "Constants/AppColors.h"

const ui::Color& TechCardView::borderColor(Style style) {
    return style == Style::highlighted ? AppColors::cyberCyan() : AppColors::border();
}

TechCardView::TechCardView(Style style) : style_(style) { setupUI(); }

TechCardView::~TechCardView() = default;

void TechCardView::setStyle(Style style) {
    style_ = style;
    applyStyle();
}

void TechCardView::setupUI() { applyStyle(); }

void TechCardView::applyStyle() {
    setBackgroundColor(AppColors::cardBackground());
    layer().setCornerRadius(12);
    layer().setBorderWidth(1);
    layer().setBorderColor(borderColor(style_));
    if (style_ == Style::highlighted) {
        layer().setShadowColor(AppColors::cyberCyan());
        layer().setShadowRadius(8);
        layer().setShadowOpacity(0.3);
        layer().setShadowOffset({0, 0});
    } else {
        // A card that was highlighted keeps its shadow colour and radius, so zero opacity is what
        // takes the glow away.
        layer().setShadowOpacity(0);
    }
}
