#include <gtest/gtest.h>

#include "Navigation/Screens/Coins.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class RechargeAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(RechargeAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeRecharge());
    snapshot("recharge/light-recharge.png");
    popToRoot();
    push(Screens::makeRechargeRecords());
    snapshot("recharge/light-records.png");
}

} // namespace
