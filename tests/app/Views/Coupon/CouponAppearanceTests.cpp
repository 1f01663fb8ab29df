#include <gtest/gtest.h>

#include <memory>

#include "Views/Coupon/CouponListViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class CouponAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(CouponAppearanceTest, TheCouponsInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(std::make_shared<CouponListViewController>());
    snapshot("coupon/light-coupons.png");
}

} // namespace
