/*
 * Puts the coupon list through an empty reply, a lost connection and oversized values, and takes
 * snapshots of each state. A canned reply has to be registered before the screen is shown, because
 * showing it starts the request. The offline test registers none and waits for the repeated
 * attempts to end instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Coupon/CouponListViewController.h"
#include "platform/ui/controls/Label.h"
#include "support/MallSamples.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace mall = testsupport::mall;

constexpr const char* stateCouponsPath = "/trade/coupons";

// The coupons, opened from the Me tab, in the states users meet.
class CouponStatesTest : public testsupport::StateScreenTest {
protected:
    void open() {
        showInTab(std::make_shared<CouponListViewController>(), 4);
        settle();
    }
};

TEST_F(CouponStatesTest, NoCouponsYet) {
    backend().on("GET", stateCouponsPath, MockReply::envelope(json::array()));
    open();
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->shows("暂无优惠券"));
    EXPECT_FALSE(harness->findByText("重试")) << "nothing failed";
    EXPECT_TRUE(harness->snapshot("coupon/state-empty.png"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "coupon/empty", true));
}

TEST_F(CouponStatesTest, TheCouponsOffline) {
    goOffline();
    // Shown directly and not through open(): the wait for the repeats to run out stands in for
    // settle().
    showInTab(std::make_shared<CouponListViewController>(), 4);
    EXPECT_TRUE(letRepeatsRunOutUntilShown("优惠券加载失败"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->snapshot("coupon/state-offline.png"));
    expectFailedPage("优惠券加载失败", {"暂无优惠券"});
    EXPECT_TRUE(testsupport::snapshotState(*harness, "coupon/offline", true));
}

TEST_F(CouponStatesTest, ALongNameAndALargeAmount) {
    json coupon = mall::coupon(1, static_cast<double>(longFigure));
    coupon["name"] = longName;
    coupon["min_amount"] = longFigure;
    backend().on("GET", stateCouponsPath, MockReply::envelope(json::array({coupon})));
    open();
    auto* value = dynamic_cast<ui::Label*>(harness->findByText("-¥1234567890.00"));
    // The cast gives null when the text is missing or is not a label, so the test must stop here
    // before value is used.
    ASSERT_TRUE(value) << "the value in full";
    // Measured at the size really drawn, which may differ from the font's own. One line is about 1
    // line height tall and two are about 2, so the limit of 1.5 tells them apart.
    const double line = value->font().withSize(value->drawnFontSize()).lineHeight();
    EXPECT_LT(value->bounds().size.height, 1.5 * line) << "on one line: never wrapped inside the amount";
    EXPECT_TRUE(harness->snapshot("coupon/state-long-texts.png"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "coupon/long-texts", true));
}

} // namespace
