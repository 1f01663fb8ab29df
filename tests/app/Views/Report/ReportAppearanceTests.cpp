#include <gtest/gtest.h>

#include "Models/ReportContentType.h"
#include "Navigation/Screens/Community.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class ReportAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(ReportAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(Screens::makeReportContent(ReportContentType::post, 2001));
    snapshot("report/light-report.png");
}

} // namespace
