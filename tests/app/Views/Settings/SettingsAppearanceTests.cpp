#include <gtest/gtest.h>

#include "Navigation/Screens/Settings.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class SettingsAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(SettingsAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeSettings());
    snapshot("settings/light-settings.png");
}

} // namespace
