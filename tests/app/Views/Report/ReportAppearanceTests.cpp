#include <gtest/gtest.h>

#include "Models/ReportContentType.h"
#include "Navigation/Screens/Community.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/views/Window.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class ReportAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(ReportAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeReportContent(ReportContentType::post, 2001));
    snapshot("report/light-report.png");
    // Pushed on a tab's stack, the form takes the whole height: its submit button shows whole, with
    // no tab bar over it.
    EXPECT_TRUE(tabs->isTabBarHidden());
    auto* submit = harness->find<ui::Button>(
        [](const ui::Button& b) { return b.title(ui::ControlState::Normal) == std::string("提交举报"); });
    ASSERT_TRUE(submit);
    const ui::Rect shown = submit->convertRectTo(submit->bounds(), nullptr);
    EXPECT_LE(shown.maxY(), harness->window().bounds().maxY() - harness->window().safeAreaInsets().bottom);
}

} // namespace
