/*
 * Takes the report form through its titles, the choice of a reason, and a submit that is confirmed
 * on the device without a request. The fixture pushes the form above a plain screen, so a stack of
 * 2 means the form is open and 1 that it has closed. Time moves when a test advances the harness
 * clock, which lets the delays be checked on both sides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Community.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "support/PostScreenTest.h"

namespace {

using testsupport::ScreenHarness;

// The form pushed above a plain first screen, as the chat and another user's page push it.
class ReportContentTest : public posttest::PostScreenTest {
protected:
    void open(ReportContentType type = ReportContentType::user) {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeReportContent(type, 42), false);
        harness->advance(0.1);
    }
    // Matches the title for the normal state in full; null when no button has it.
    ui::Button* button(const char* title) const {
        return harness->find<ui::Button>(
            [&](const ui::Button& b) { return b.title(ui::ControlState::Normal) == title; });
    }
    // A chosen reason is told by its border in the primary colour. The button is dereferenced, so
    // it must exist.
    bool chosen(const char* reason) const { return button(reason)->layer().borderColor() == AppColors::primary(); }
    // The submit button changes its title while it is busy, so both titles are tried. It is
    // scrolled into view before the tap.
    void tapSubmit() {
        ui::Button* submit = button("提交举报") ? button("提交举报") : button("提交中...");
        ASSERT_TRUE(harness->scrollTo(submit));
        harness->tap(submit);
        harness->advance(0.05);
    }
};

TEST_F(ReportContentTest, TitlesPerContentType) {
    struct Case {
        ReportContentType type;
        const char* title;
    };
    const Case cases[] = {{ReportContentType::post, "举报帖子"},
                          {ReportContentType::comment, "举报评论"},
                          {ReportContentType::user, "举报用户"},
                          {ReportContentType::message, "举报消息"}};
    for (const Case& c : cases) {
        open(c.type);
        EXPECT_EQ(navigation->topViewController()->title(), c.title);
    }
}

TEST_F(ReportContentTest, AReasonFirstAndOneAtATime) {
    open();
    EXPECT_TRUE(harness->snapshot("report/report.png"));
    // No reason is chosen yet, so the form answers with a toast and the button stays enabled for
    // another try.
    tapSubmit();
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"请选择举报原因"}));
    EXPECT_TRUE(ScreenHarness::isEnabled(*button("提交举报")));
    harness->advance(3);

    harness->scrollTo(button("垃圾广告"));
    ASSERT_TRUE(harness->tap("垃圾广告"));
    EXPECT_TRUE(chosen("垃圾广告"));
    ASSERT_TRUE(harness->tap("其他违规"));
    EXPECT_TRUE(chosen("其他违规"));
    EXPECT_FALSE(chosen("垃圾广告")) << "only the last reason is chosen";
    ASSERT_TRUE(harness->tap("其他违规"));
    EXPECT_TRUE(chosen("其他违规")) << "tapping it again keeps it";

    // Typing hides the hint, so it never lies over the text.
    auto* detail = harness->find<ui::TextView>();
    ASSERT_TRUE(harness->typeText(detail, "多次发布广告链接"));
    harness->advance(0.5);
    EXPECT_FALSE(harness->findByText("请详细描述违规内容（选填）"));
    // The title begins with a space, which the exact match in button() needs.
    ui::Button* evidence = button(" 添加截图");
    ASSERT_TRUE(evidence);
    harness->scrollTo(evidence);
    harness->tap(evidence);
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the evidence tile does nothing";
    EXPECT_TRUE(harness->snapshot("report/report-chosen.png"));
}

TEST_F(ReportContentTest, ConfirmedAfterOneAndAHalfSecondsThenClosed) {
    open();
    ASSERT_TRUE(harness->tap("虚假信息"));
    tapSubmit();
    ui::Button* busy = button("提交中...");
    ASSERT_TRUE(busy);
    EXPECT_FALSE(ScreenHarness::isEnabled(*busy));
    // A second tap while the button is off; one toast and one closing must still be all that
    // follows.
    harness->tap(busy);
    // tapSubmit() has already used 0.05 s, so this reaches 1.45 s, just short of the 1.5 s delay.
    // The 0.1 s step further down passes it at 1.55 s.
    harness->advance(1.4);
    EXPECT_TRUE(harness->toastTexts().empty());
    harness->advance(0.1);
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"举报已提交，感谢您的反馈"}));
    EXPECT_TRUE(button("提交举报") && ScreenHarness::isEnabled(*button("提交举报")));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    harness->advance(1.0);
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "closed 1.0 s after the toast";
    EXPECT_EQ(backend().requestCount(), 0u) << "nothing is sent";
}

TEST_F(ReportContentTest, LeavingEarlyShowsNothing) {
    open();
    ASSERT_TRUE(harness->tap("人身攻击"));
    tapSubmit();
    // The form goes while its confirmation is still pending. The 3 s that follow cover both the
    // 1.5 s delay and the 1.0 s before closing, so a leftover timer would show a toast or touch
    // the stack.
    navigation->popViewController(false);
    harness->advance(3);
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
