#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Community.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The form pushed above a plain first screen, as the chat and another user's page push it.
class ReportContentTest : public posttest::PostScreenTest {
protected:
    void open(ReportContentType type = ReportContentType::user) {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeReportContent(type, 42), false);
        harness->advance(0.1);
    }
    ui::Button* button(const char* title) const {
        return harness->find<ui::Button>(
            [&](const ui::Button& b) { return b.title(ui::ControlState::Normal) == title; });
    }
    bool chosen(const char* reason) const { return button(reason)->layer().borderColor() == AppColors::primary(); }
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
    ui::Button* evidence = button(" 添加截图");
    ASSERT_TRUE(evidence);
    harness->scrollTo(evidence);
    harness->tap(evidence);
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the evidence tile does nothing";
    EXPECT_TRUE(harness->snapshot("report/report-chosen.png"));
}

TEST_F(ReportContentTest, AReportIsSentAndConfirmedOnlyOnceTakenThenClosed) {
    auto taken = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/report/user/42", MockReply(MockReply::envelope(nullptr)).heldUntil(taken));
    open();
    ASSERT_TRUE(harness->tap("虚假信息"));
    auto* detail = harness->find<ui::TextView>();
    ASSERT_TRUE(harness->typeText(detail, " 冒充官方客服 "));
    detail->resignFirstResponder();
    harness->advance(0.5);
    tapSubmit();
    waitForRequests("POST", "/report/user/42", 1);
    ASSERT_EQ(backend().requests("POST", "/report/user/42").size(), 1u) << "the report goes to the back end";
    ui::Button* busy = button("提交中...");
    ASSERT_TRUE(busy);
    EXPECT_FALSE(ScreenHarness::isEnabled(*busy));
    harness->tap(busy);
    harness->advance(3);
    EXPECT_TRUE(harness->toastTexts().empty()) << "no success before the back end took it";
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    taken->open();
    waitFor([&] { return toastShows("举报已提交，感谢您的反馈"); }, "the confirmation");
    EXPECT_EQ(backend().requests("POST", "/report/user/42").size(), 1u) << "sent once";
    EXPECT_EQ(backend().requests("POST", "/report/user/42").back().json(),
              json({{"reason", "虚假信息：冒充官方客服"}}));
    ASSERT_TRUE(button("已提交"));
    EXPECT_FALSE(ScreenHarness::isEnabled(*button("已提交"))) << "the report cannot go twice";
    harness->advance(1.0);
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "closed 1.0 s after the toast";
}

TEST_F(ReportContentTest, EachKindGoesToItsPathAndAFailureKeepsTheForm) {
    struct Case {
        ReportContentType type;
        const char* path;
    };
    const Case cases[] = {{ReportContentType::post, "/report/post/42"},
                          {ReportContentType::comment, "/report/comment/42"},
                          {ReportContentType::user, "/report/user/42"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        backend().clearRequests();
        backend().on("POST", c.path, MockReply::envelope(nullptr, 404, "内容不存在", 404));
        open(c.type);
        ASSERT_TRUE(harness->tap("人身攻击"));
        tapSubmit();
        waitForRequests("POST", c.path, 1);
        ASSERT_EQ(backend().requests("POST", c.path).size(), 1u) << "the report goes to its path";
        waitFor([&] { return toastShows("举报失败: 内容不存在"); }, "the failure");
        EXPECT_EQ(backend().requests("POST", c.path).back().json(), json({{"reason", "人身攻击"}}));
        ASSERT_TRUE(button("提交举报")) << "the form can send again";
        EXPECT_TRUE(ScreenHarness::isEnabled(*button("提交举报")));
        EXPECT_TRUE(chosen("人身攻击")) << "the reason stays chosen";
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the form stays open";
        harness->advance(3);
    }

    backend().clearRequests();
    open(ReportContentType::message);
    ASSERT_TRUE(harness->tap("其他违规"));
    tapSubmit();
    EXPECT_TRUE(toastShows("消息举报暂未开放，请联系客服")) << "no word of a report that goes nowhere";
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(ReportContentTest, LeavingEarlyShowsNothing) {
    open();
    ASSERT_TRUE(harness->tap("人身攻击"));
    tapSubmit();
    navigation->popViewController(false);
    harness->advance(3);
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
