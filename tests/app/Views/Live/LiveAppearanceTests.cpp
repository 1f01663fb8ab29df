#include <gtest/gtest.h>

#include "Navigation/Screens/Live.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class LiveAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(LiveAppearanceTest, TheLiveHomeAndARoomInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeLiveHome());
    snapshot("live/light-live-home.png");
    push(Screens::makeLiveRoomDetail(1));
    snapshot("live/light-room-detail.png");
}

} // namespace
