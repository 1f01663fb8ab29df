/*
 * Checks the page that explains a single membership benefit. The opener hands over the icon, title
 * and description through the controller's fields before open() pushes it, and no reply is set up
 * here. The fields are read once when the view loads, so they have to be filled before the push.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Views/Vip/VipBenefitDetailViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace {

using testsupport::ScreenHarness;

class VipBenefitDetailTest : public posttest::PostScreenTest {
protected:
    void open(std::shared_ptr<VipBenefitDetailViewController> detail) {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(detail), false);
        harness->advance(0.5);
    }
    // The icon is recognised by its width of 80, so this works after open() has let the layout
    // happen, and changing that size means changing this search.
    ui::ImageView* icon() const {
        return harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.frame().width() == 80; });
    }
};

TEST_F(VipBenefitDetailTest, ShowsWhatTheOpenerHandedItOnce) {
    auto detail = std::make_shared<VipBenefitDetailViewController>();
    detail->benefitIcon = ui::Image::systemName("headphones.circle.fill");
    detail->benefitTitle = "专属客服";
    detail->benefitDescription = "7x24小时优先响应，会员的问题由专属客服优先处理，节假日也不例外，"
                                 "一条长长的说明在两侧的边距之间折成几行居中显示";
    open(detail);
    EXPECT_EQ(detail->title(), "专属客服");
    ASSERT_TRUE(icon());
    EXPECT_EQ(ScreenHarness::symbolName(*icon()), "headphones.circle.fill");
    EXPECT_EQ(icon()->tintColor(), ui::Color::systemYellow());
    auto* description = dynamic_cast<ui::Label*>(harness->findContainingText("一条长长的说明"));
    ASSERT_TRUE(description);
    // The frame is taken in window coordinates so that it can be compared with the window's width.
    const core::Rect frame = ScreenHarness::frameInWindow(*description);
    EXPECT_GE(frame.minX(), 20);
    EXPECT_LE(frame.maxX(), harness->window().bounds().width() - 20) << "wrapped between the side insets";
    EXPECT_GT(frame.height(), 40) << "on several lines";
    EXPECT_TRUE(harness->snapshot("vip/benefit.png"));

    // The view has loaded by now, so a new value in the field must reach neither the title nor the
    // page.
    detail->benefitTitle = "改过的标题";
    harness->advance(0.5);
    EXPECT_EQ(detail->title(), "专属客服") << "read once, when the view loaded";
    EXPECT_FALSE(harness->findByText("改过的标题"));
}

TEST_F(VipBenefitDetailTest, WithoutAnIconAStarShows) {
    auto detail = std::make_shared<VipBenefitDetailViewController>();
    open(detail);
    ASSERT_TRUE(icon());
    // No field was set: the icon falls back to a star, while the title has no fallback and stays
    // empty.
    EXPECT_EQ(ScreenHarness::symbolName(*icon()), "star.fill");
    EXPECT_EQ(detail->title(), "");
}

} // namespace
