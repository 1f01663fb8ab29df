#include <gtest/gtest.h>

#include <memory>

#include "Navigation/Screens/Me.h"
#include "Views/Creator/CreatorRevenueDetailViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class CreatorAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(CreatorAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeCreatorDashboard());
    snapshot("creator/light-dashboard.png");
    push(std::make_shared<CreatorRevenueDetailViewController>());
    snapshot("creator/light-revenue-detail.png");
}

} // namespace
