#include <gtest/gtest.h>

#include "Navigation/Screens/Coins.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class WalletAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(WalletAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeWallet());
    snapshot("wallet/light-wallet.png");
}

} // namespace
