/*
 * Sets the fill, corners and border of the given view, leaving its size, subviews and constraints
 * to the caller.
 */
#include "Views/Profile/ProfileCardStyle.h"

#include "Constants/AppColors.h"
#include "platform/ui/views/View.h"

namespace Profile {

void applyCardLook(ui::View& card) {
    card.setBackgroundColor(AppColors::surfaceCard());
    card.layer().setCornerRadius(16);
    card.layer().setBorderWidth(1);
    card.layer().setBorderColor(AppColors::border());
}

} // namespace Profile
