#include <gtest/gtest.h>

#include <memory>

#include "Navigation/Screens/Home.h"
#include "Views/Task/TaskCenterViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class TaskAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(TaskAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(std::make_shared<TaskCenterViewController>());
    snapshot("task/light-tasks.png");
    // A screen in the system's colours pushed on the same stack after the task centre, which tints
    // the stack's bar: its back button still reads on the light bar.
    popToRoot();
    push(Screens::makeCheckIn());
    snapshot("task/light-check-in.png");
}

} // namespace
