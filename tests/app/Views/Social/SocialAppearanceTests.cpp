#include <gtest/gtest.h>

#include "Navigation/Screens/Messages.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class SocialAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(SocialAppearanceTest, FriendRequestsInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 3);
    push(Screens::makeFriendRequests());
    snapshot("social/light-friend-requests.png");
}

} // namespace
