#include <gtest/gtest.h>

#include "Navigation/Screens/Settings.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class PrivacyAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(PrivacyAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makePrivacySettings());
    snapshot("privacy/light-privacy.png");
}

} // namespace
