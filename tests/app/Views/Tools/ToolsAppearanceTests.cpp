#include <gtest/gtest.h>

#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class ToolsAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(ToolsAppearanceTest, TheToolsTabInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 2);
    snapshot("tools/light-tools.png");
}

} // namespace
