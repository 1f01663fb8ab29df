/*
 * Checks that the feedback form stays usable with the keyboard up, after a submit that failed, and
 * with a very long type name. open() registers the type list and pushes the form, and fill() types
 * into both boxes. The failure test repeats this for three kinds of failure in one body, so each
 * round has to restore the connection and the cached user and leave no toast or form behind.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "Navigation/Screens/Settings.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/Keyboard.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

constexpr const char* stateTypesPath = "/feedback/types";
constexpr const char* stateSubmitPath = "/feedback";
// More than the box holds in its height: the user writes a paragraph.
constexpr const char* stateDescription =
    "昨晚八点左右在直播间送礼物时，点了两次才扣一次金币，但背包里的礼物数量却减少了两个，之后重新进入直播间也没有恢复，"
    "希望能帮忙查一下这笔记录，谢谢！";
constexpr const char* stateContact = "13800138000";

// The feedback form, pushed from the Me tab's settings, in the states users meet: the keyboard up
// and a submit that did not go through.
class FeedbackStatesTest : public testsupport::StateScreenTest {
protected:
    // The requests are cleared first because one test opens the form several times, and the wait
    // for one type request must not be met by an earlier round. The last short advance gives the
    // form time to take in the reply.
    void open(MockReply types = MockReply::envelope(json::array())) {
        backend().clearRequests();
        backend().on("GET", stateTypesPath, std::move(types));
        showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(Screens::makeFeedback(), false);
        harness->advance(0.1);
        waitForRequests("GET", stateTypesPath, 1);
        harness->advance(0.1);
    }
    ui::TextView* description() const { return harness->find<ui::TextView>(); }
    ui::TextField* contact() const { return harness->find<ui::TextField>(); }
    // Matches the button in its idle and its busy wording, so the same lookup works before, during
    // and after a submit. Under any other title it gives null.
    ui::Button* submit() const {
        return harness->find<ui::Button>([](const ui::Button& b) {
            const auto title = b.title(ui::ControlState::Normal);
            return title == "提交" || title == "提交中...";
        });
    }
    // Each box is scrolled into sight before typing. A failed assertion here ends only this
    // helper, not the calling test.
    void fill() {
        ASSERT_TRUE(harness->scrollTo(description()));
        ASSERT_TRUE(harness->typeText(description(), stateDescription));
        ASSERT_TRUE(harness->scrollTo(contact()));
        ASSERT_TRUE(harness->typeText(contact(), stateContact));
    }
    // How much of `view` shows between the navigation bar and the keyboard, in points of height.
    double heightAboveKeyboard(const ui::View& view) const {
        // All edges are in window coordinates. With the bar ending at 90 and the keyboard starting
        // at 460, a box from 400 to 520 shows 460 - 400 = 60 points. A box wholly behind the
        // keyboard gives a negative number.
        const core::Rect frame = ScreenHarness::frameInWindow(view);
        const double top = ScreenHarness::frameInWindow(navigation->navigationBar()).maxY();
        const double bottom = ui::Keyboard::shared().frame().minY();
        return std::min(frame.maxY(), bottom) - std::max(frame.minY(), top);
    }
};

TEST_F(FeedbackStatesTest, WithTheKeyboardUpWhatIsTypedShows) {
    open();
    ASSERT_TRUE(harness->scrollTo(description()));
    ASSERT_TRUE(harness->typeText(description(), stateDescription));
    harness->advance(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // The description box may be partly covered, so a minimum of 100 visible points is asked for
    // and not its full height.
    EXPECT_GE(heightAboveKeyboard(*description()), 100) << "the description being typed shows";
    EXPECT_TRUE(snapshotState(*harness, "feedback/keyboard-description", true));

    // The contact field, low on the form, is lifted above the keyboard.
    ASSERT_TRUE(harness->typeText(contact(), stateContact));
    // Nothing scrolled to the contact field before this typing, so bringing it into view is left
    // to the form itself.
    harness->advance(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_GE(heightAboveKeyboard(*contact()), 48) << "the contact being typed shows whole";
    EXPECT_TRUE(snapshotState(*harness, "feedback/keyboard-contact", true));
}

TEST_F(FeedbackStatesTest, ASubmitThatFailedKeepsWhatWasTyped) {
    // The three failures differ in where they arise: no connection, an error answered by the
    // server, and a session no longer accepted.
    enum class Failure { offline, refused, expired };
    struct Case {
        const char* name;
        Failure failure;
        const char* toast;
    };
    // For the offline case a fragment of the toast is enough. The refused case expects the
    // server's own message, while the expired case expects words that the reply does not contain.
    const Case cases[] = {
        {"feedback/submit-offline", Failure::offline, "网络"},
        {"feedback/submit-refused", Failure::refused, "反馈服务繁忙，请稍后再试"},
        {"feedback/submit-session-expired", Failure::expired, "登录已过期，请重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier round may have cut the connection or expired the session, so both are put
        // back before the form opens.
        NetworkService::setBaseURLOverride(backend().baseURL());
        CacheService::shared().clearUser();
        open();
        fill();
        // The failure is set up only after the form is open and filled. The type list therefore
        // loads normally, and the submit is what fails.
        switch (c.failure) {
        case Failure::offline: goOffline(); break;
        case Failure::refused:
            backend().on("POST", stateSubmitPath, MockReply::envelope(nullptr, 500, "反馈服务繁忙，请稍后再试"));
            break;
        case Failure::expired:
            expireSession();
            backend().on("POST", stateSubmitPath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
            break;
        }
        ASSERT_TRUE(harness->scrollTo(submit()));
        ASSERT_TRUE(harness->tap(submit()));
        // The toast may come only after the network layer has used up its retries, so the wait
        // must outlast them.
        EXPECT_TRUE(waitThroughRetries(*harness, [&] { return toastShows(c.toast); })) << c.toast;
        harness->advance(0.3);
        EXPECT_FALSE(harness->find<LoadingView>()) << "the overlay ends";
        // Submit is looked up again and checked for null, because its title decides whether it is
        // found and the next lines dereference it.
        ASSERT_TRUE(submit());
        EXPECT_EQ(submit()->title(ui::ControlState::Normal).value_or(""), "提交");
        EXPECT_TRUE(ScreenHarness::isEnabled(*submit())) << "ready for another try";
        EXPECT_EQ(description()->text(), stateDescription) << "the description stays";
        EXPECT_EQ(contact()->text(), stateContact) << "the contact stays";
        EXPECT_EQ(navigation->topViewController()->title(), "意见反馈") << "the form stays open";
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        // A toast or form left over would answer the next round's lookups, so both are removed
        // before it starts.
        Toast::hide();
        navigation->popViewController(false);
        harness->advance(1);
    }
}

TEST_F(FeedbackStatesTest, LongTypeNamesFromTheServer) {
    // The long name comes first, beside a name of ordinary length, so the snapshot shows how the
    // two share the space.
    open(MockReply::envelope(json::array({{{"id", 1}, {"name", longName}, {"sort_order", 1}},
                                          {{"id", 2}, {"name", "充值与提现问题"}, {"sort_order", 2}}})));
    ASSERT_TRUE(harness->findByText(longName));
    EXPECT_TRUE(snapshotState(*harness, "feedback/long-type", true));
}

} // namespace
