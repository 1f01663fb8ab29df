#include <gtest/gtest.h>

#include "Navigation/Screens/AI.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class AIAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(AIAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 2);
    push(Screens::makeAIChat());
    snapshot("ai/light-chat.png");
}

} // namespace
