/*
 * Gives a screen the app's background and its title once the view loads; the title is the one
 * handed over at construction.
 */
#include "Views/Profile/ProfileTitleOnlyScreens.h"

#include "Constants/AppColors.h"
#include "platform/ui/views/View.h"

ProfileTitleOnlyViewController::ProfileTitleOnlyViewController(const char* screenTitle) : screenTitle(screenTitle) {}

ProfileTitleOnlyViewController::~ProfileTitleOnlyViewController() = default;

void ProfileTitleOnlyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AppColors::background());
    setTitle(screenTitle);
}
