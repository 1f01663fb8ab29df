#include <gtest/gtest.h>

#include <memory>

#include "Navigation/Screens/Tournament.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class TeamAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(TeamAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 2);
    push(Screens::makeTeamDetail(1));
    snapshot("team/light-team.png");
}

} // namespace
