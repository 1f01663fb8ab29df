/*
 * Applies one shared look to segmented controls and text fields passed in by reference, keeping no
 * state between calls.
 */
#include "Views/Tournament/TournamentStyle.h"

#include "Constants/AppColors.h"
#include "Views/Common/SegmentLook.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"

namespace TournamentStyle {

void styleSegments(ui::SegmentedControl& segments) {
    segments.setBackgroundColor(AppColors::surface());
    applySegmentLook(segments, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
}

void styleField(ui::TextField& field, const std::string& placeholder, const ui::Color& fill) {
    ui::TextAttributes placeholderLook;
    placeholderLook.foregroundColor = AppColors::textTertiary();
    field.setPlaceholder(placeholder);
    // Carries the same text as the plain placeholder and adds the colour, which the plain one
    // cannot hold.
    field.setAttributedPlaceholder(ui::AttributedString(placeholder, placeholderLook));
    field.setFont(ui::Font::systemFont(14));
    field.setTextColor(AppColors::textPrimary());
    field.setBackgroundColor(fill);
    field.layer().setCornerRadius(8);
    // An empty view 12 points wide serves as the margin; the Always mode keeps it during editing
    // too, so the text does not shift.
    field.setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 12, 0}));
    field.setLeftViewMode(ui::TextFieldViewMode::Always);
}

} // namespace TournamentStyle
