#include <gtest/gtest.h>

#include "Navigation/Screens/Settings.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class CustomerServiceAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(CustomerServiceAppearanceTest, TheHelpPageInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeCustomerService());
    snapshot("customer-service/light-help.png");
}

} // namespace
