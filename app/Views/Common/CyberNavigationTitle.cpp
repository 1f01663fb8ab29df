/*
 * Styles a label once, at construction; its text is left for whoever creates it to set.
 */
#include "Views/Common/CyberNavigationTitle.h"

#include "Constants/AppColors.h"

CyberNavigationTitle::CyberNavigationTitle() { setupUI(); }

CyberNavigationTitle::~CyberNavigationTitle() = default;

void CyberNavigationTitle::setupUI() {
    setTextColor(AppColors::cyberCyan());
    setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    setTextAlignment(ui::TextAlignment::Center);
}
