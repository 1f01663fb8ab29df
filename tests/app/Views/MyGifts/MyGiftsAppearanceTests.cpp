#include <gtest/gtest.h>

#include "Navigation/Screens/Points.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class MyGiftsAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(MyGiftsAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeMyGifts());
    snapshot("mygifts/light-my-gifts.png");
}

} // namespace
