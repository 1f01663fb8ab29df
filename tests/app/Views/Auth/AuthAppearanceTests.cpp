#include <gtest/gtest.h>

#include "Navigation/Screens/Account.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class AuthAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(AuthAppearanceTest, SignInInTheLightAppearance) {
    showAlone(Screens::makeLogin(), ui::UserInterfaceStyle::Light);
    snapshot("auth/light-login.png");
}

} // namespace
