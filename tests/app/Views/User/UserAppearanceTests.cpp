#include <gtest/gtest.h>

#include "Navigation/Screens/People.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class UserAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(UserAppearanceTest, AUsersPageInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeUserProfile(10002));
    snapshot("user/light-user.png");
}

} // namespace
