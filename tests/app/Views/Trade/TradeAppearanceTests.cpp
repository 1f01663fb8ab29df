#include <gtest/gtest.h>

#include "Navigation/Screens/Trade.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class TradeAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(TradeAppearanceTest, TheMallAndTheOrdersInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(Screens::makeProductList());
    snapshot("trade/light-products.png");
    popToRoot();
    push(Screens::makeOrderList());
    snapshot("trade/light-orders.png");
}

} // namespace
