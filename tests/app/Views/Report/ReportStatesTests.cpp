/*
 * Checks the report form with the keyboard up, and after a submit it turns back for want of a
 * reason. Both tests open it above a plain screen in a tab, type the same long detail and end with
 * a snapshot. They read positions and texts after advancing the clock, so that the keyboard and
 * the toast have had time to move.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Navigation/Screens/Community.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/Keyboard.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::ScreenHarness;
using testsupport::snapshotState;

// Longer than the box holds in its height.
constexpr const char* stateDetail =
    "该用户在多个帖子下反复发布同一条广告链接，并私信诱导其他玩家添加外部联系方式进行所谓的“代练充值”，"
    "已有好友因此被骗，请尽快处理。";

// The report form, pushed from a chat or another user's page, in the states users meet: the
// keyboard up, and a submit the form turns back (no reason chosen). It confirms a report on the
// device, so no request can fail.
class ReportStatesTest : public testsupport::StateScreenTest {
protected:
    void open(ReportContentType type = ReportContentType::user) {
        showInTab(std::make_shared<ui::ViewController>(), 3);
        navigation->pushViewController(Screens::makeReportContent(type, 42), false);
        harness->advance(0.1);
    }
    ui::TextView* detail() const { return harness->find<ui::TextView>(); }
    ui::Button* button(const char* title) const {
        return harness->find<ui::Button>(
            [&](const ui::Button& b) { return b.title(ui::ControlState::Normal) == title; });
    }
    // Gives the part of the view's height between the navigation bar's lower edge and the
    // keyboard's top, all in window coordinates. With the bar ending at 100, the keyboard starting
    // at 400 and a view from 300 to 500, the result is 100. It is negative when the view lies
    // wholly outside that band.
    double heightAboveKeyboard(const ui::View& view) const {
        const core::Rect frame = ScreenHarness::frameInWindow(view);
        const double top = ScreenHarness::frameInWindow(navigation->navigationBar()).maxY();
        const double bottom = ui::Keyboard::shared().frame().minY();
        return std::min(frame.maxY(), bottom) - std::max(frame.minY(), top);
    }
};

TEST_F(ReportStatesTest, WithTheKeyboardUpTheDetailShows) {
    open();
    ASSERT_TRUE(harness->tap("垃圾广告"));
    ASSERT_TRUE(harness->scrollTo(detail()));
    ASSERT_TRUE(harness->typeText(detail(), stateDetail));
    harness->advance(0.5);
    // The measurement below uses the keyboard's frame, so the keyboard has to be up first.
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_GE(heightAboveKeyboard(*detail()), 80) << "the detail being typed shows";
    EXPECT_TRUE(snapshotState(*harness, "report/keyboard", true));
}

TEST_F(ReportStatesTest, ASubmitWithoutAReasonKeepsWhatWasTyped) {
    open(ReportContentType::message);
    ASSERT_TRUE(harness->scrollTo(detail()));
    ASSERT_TRUE(harness->typeText(detail(), stateDetail));
    // Gives up the focus so that the keyboard leaves before the form is scrolled to its submit
    // button.
    detail()->resignFirstResponder();
    harness->advance(0.5);
    ASSERT_TRUE(harness->scrollTo(button("提交举报")));
    ASSERT_TRUE(harness->tap(button("提交举报")));
    harness->advance(0.3);
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"请选择举报原因"}));
    // Compared with the whole typed string, so a shortened text would fail as well as a cleared
    // one.
    EXPECT_EQ(detail()->text(), stateDetail) << "the detail stays";
    ASSERT_TRUE(button("提交举报"));
    EXPECT_TRUE(ScreenHarness::isEnabled(*button("提交举报")));
    EXPECT_EQ(navigation->topViewController()->title(), "举报消息") << "the form stays open";
    EXPECT_TRUE(snapshotState(*harness, "report/no-reason", true));
}

} // namespace
