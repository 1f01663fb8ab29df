#include <gtest/gtest.h>

#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class HomeAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(HomeAppearanceTest, TheHomeTabInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    snapshot("home/light-home.png");
}

} // namespace
