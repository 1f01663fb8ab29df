#include <gtest/gtest.h>

#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class CommunityAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(CommunityAppearanceTest, TheCommunityTabInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 1);
    snapshot("community/light-community.png");
}

} // namespace
