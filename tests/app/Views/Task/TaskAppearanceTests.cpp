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
}

// The monthly check-in as Home's quick entry opens it.
TEST_F(TaskAppearanceTest, TheCheckInInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeCheckIn());
    snapshot("task/light-check-in.png");
}

} // namespace
