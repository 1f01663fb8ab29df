/*
 * Gives a heading label its font and colour at construction.
 */
#include "Views/Common/CyberTitleLabel.h"

#include "Constants/AppColors.h"

ui::Font CyberTitleLabel::font(Style style) {
    switch (style) {
    // Goes to the shared return below, which also serves values outside the enumerators.
    case Style::h1: break;
    case Style::h2: return ui::Font::systemFont(20, ui::FontWeight::Semibold);
    case Style::h3: return ui::Font::systemFont(16, ui::FontWeight::Medium);
    }
    return ui::Font::systemFont(24, ui::FontWeight::Bold);
}

CyberTitleLabel::CyberTitleLabel(Style style) {
    setFont(font(style));
    setTextColor(AppColors::textPrimary());
}

CyberTitleLabel::~CyberTitleLabel() = default;
