#include <gtest/gtest.h>

#include "Navigation/Screens/Messages.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class OtherUserAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(OtherUserAppearanceTest, AnotherUsersPageInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 3);
    push(Screens::makeOtherUserProfile(10002));
    snapshot("otheruser/light-other-user.png");
}

} // namespace
