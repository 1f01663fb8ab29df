#include <gtest/gtest.h>

#include <memory>

#include "Navigation/Screens/Me.h"
#include "Views/Vip/MyVipStatusViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class VipAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(VipAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeVipCenter());
    snapshot("vip/light-vip.png");
    push(std::make_shared<MyVipStatusViewController>());
    snapshot("vip/light-status.png");
}

} // namespace
