#include <gtest/gtest.h>

#include <memory>

#include "Views/AITools/AiToolsHomeViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class AIToolsAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(AIToolsAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 2);
    push(std::make_shared<AiToolsHomeViewController>());
    snapshot("aitools/light-toolbox.png");
}

} // namespace
