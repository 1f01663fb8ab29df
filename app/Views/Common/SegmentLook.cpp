/*
 * Colours and fonts a segmented control in two separate attribute sets, one for unselected titles
 * and one for the selected title.
 */
#include "Views/Common/SegmentLook.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/SegmentedControl.h"

void applySegmentLook(ui::SegmentedControl& segments, const SegmentLook& look) {
    segments.setSelectedSegmentTintColor(look.tint);
    ui::TextAttributes normal;
    normal.foregroundColor = AppColors::textSecondary();
    // An absent font is passed on as absent, not replaced here.
    normal.font = look.font;
    segments.setTitleTextAttributes(normal, ui::ControlState::Normal);
    ui::TextAttributes selected;
    selected.foregroundColor = look.selectedText;
    selected.font = look.selectedFont;
    segments.setTitleTextAttributes(selected, ui::ControlState::Selected);
}
