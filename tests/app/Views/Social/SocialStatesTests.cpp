/*
 * Puts the friend-request screen into its empty, failed and long-text states and compares each
 * with a snapshot. Replies or a connection state are set first, then open() pushes the screen
 * inside a tab, and the small predicates tell which of list, empty notice and error view is in
 * place. These three are meant to exclude one another, so tests check what is absent as well as
 * what shows.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Social/FriendRequestsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

constexpr const char* stateReceivedPath = "/social/friend-requests/received";
constexpr const char* stateSentPath = "/social/friend-requests/sent";

json stateRequest(int64_t id, const std::string& name, const std::string& message, const std::string& status) {
    return {{"id", id},           {"userId", 500 + id}, {"username", name},
            {"rank", "CS2 黄金"}, {"message", message}, {"status", status}};
}

// The friend requests, opened from the Messages tab, in the states users meet.
class SocialStatesTest : public testsupport::StateScreenTest {
protected:
    // The screen is pushed over a plain root controller, so it appears as it does when reached
    // from a tab. Replies must be registered beforehand, since the read starts when it is shown.
    void open() {
        showInTab(std::make_shared<ui::ViewController>(), 3);
        navigation->pushViewController(std::make_shared<FriendRequestsViewController>(), false);
        harness->advance(0.1);
    }
    void showSent() {
        auto* control = harness->find<ui::SegmentedControl>();
        // A failed ASSERT leaves this helper only; the calling test carries on after it.
        ASSERT_TRUE(control);
        const core::Rect rect = control->segmentRect(1);
        harness->tapAt(control->convertPointTo({rect.midX(), rect.midY()}, nullptr));
    }
    // Returns -1 when there is no table at all, which keeps a list replaced by a notice apart from
    // a table with 0 rows.
    int rows() const {
        auto* table = harness->find<ui::TableView>();
        return table ? table->numberOfRows(0) : -1;
    }
    // Being in the view tree is not enough: a notice that is present but hidden does not count.
    // The same holds for errorShows().
    bool emptyShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }
};

TEST_F(SocialStatesTest, NoRequestsEitherWaySaysSo) {
    backend().on("GET", stateReceivedPath, MockReply::envelope(json::array()));
    backend().on("GET", stateSentPath, MockReply::envelope(json::array()));
    open();
    waitForRequests("GET", stateReceivedPath, 1);
    EXPECT_TRUE(harness->waitUntil([&] { return emptyShows(); })) << "the empty notice";
    EXPECT_EQ(rows(), -1) << "the notice in the list's place";
    EXPECT_TRUE(harness->shows("暂无好友申请"));
    EXPECT_TRUE(snapshotState(*harness, "social/received-empty", true));

    showSent();
    waitForRequests("GET", stateSentPath, 1);
    EXPECT_TRUE(emptyShows());
    EXPECT_TRUE(snapshotState(*harness, "social/sent-empty"));

    // A request that comes in takes the notice's place.
    backend().on("GET", stateReceivedPath,
                 MockReply::envelope(json::array({stateRequest(7, "阿强", "一起玩", "pending")})));
    auto* control = harness->find<ui::SegmentedControl>();
    const core::Rect rect = control->segmentRect(0);
    harness->tapAt(control->convertPointTo({rect.midX(), rect.midY()}, nullptr));
    // Request 1 came from opening the screen and request 2 from returning to the segment, so the
    // earlier empty result is not simply shown again.
    waitForRequests("GET", stateReceivedPath, 2);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(emptyShows());
    EXPECT_FALSE(errorShows());
}

TEST_F(SocialStatesTest, AListThatCouldNotBeHadSaysWhyAndRetries) {
    struct Case {
        const char* name;
        bool offline;
        const char* words;
        // What asking again takes: signing in for an ended session, a retry otherwise.
        const char* button;
        const char* notOffered;
    };
    // The order matters: the offline case comes last and leaves its error view on screen, and the
    // 重试 button tapped after the loop belongs to it.
    const Case cases[] = {
        {"social/session-expired", false, "登录已过期，请重新登录", "重新登录", "重试"},
        {"social/offline", true, "网络错误", "重试", "重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.offline) goOffline();
        else {
            // The expired session and the 401 reply go together: the words and the sign-in button
            // must come from this failure and not from a general one.
            expireSession();
            backend().on("GET", stateReceivedPath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
        }
        open();
        EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); })) << "the failure is explained";
        EXPECT_TRUE(harness->findContainingText(c.words));
        EXPECT_TRUE(harness->shows(c.button));
        EXPECT_FALSE(harness->findByText(c.notOffered));
        EXPECT_FALSE(emptyShows()) << "not taken for an empty list";
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        // Undoes the case by pointing requests at the mock back end again and clearing the stored
        // user. After the offline case this is also what lets the final retry get through.
        NetworkService::setBaseURLOverride(backend().baseURL());
        CacheService::shared().clearUser();
    }

    // Back on line, the retry brings the list.
    backend().on("GET", stateReceivedPath,
                 MockReply::envelope(json::array({stateRequest(7, "阿强", "一起玩", "pending")})));
    // Taken just before the tap, because the session case has already left requests on this path.
    // Waiting for a fixed number could be met by those old ones.
    const std::size_t before = backend().requests("GET", stateReceivedPath).size();
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", stateReceivedPath, before + 1);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(errorShows());
}

// One row is pending and carries buttons, the other is answered and carries a state word, so the
// long name and message are laid out beside both kinds of row ending. The fit itself is judged by
// the snapshot; the checks before it cover the row count and the face symbol.
TEST_F(SocialStatesTest, ALongNameAndMessageStayInTheirRow) {
    const std::string message =
        "你好，我在排位里遇到过你好几次，打野节奏特别好，想加个好友以后一起组队上分，周末晚上基本都在线";
    backend().on("GET", stateReceivedPath,
                 MockReply::envelope(json::array(
                     {stateRequest(7, longName, message, "pending"), stateRequest(8, longName, message, "accepted")})));
    open();
    waitForRequests("GET", stateReceivedPath, 1);
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(harness->find([](const ui::View& v) {
        return ScreenHarness::symbolName(v) == "person.circle.fill" && ScreenHarness::isVisible(v);
    })) << "each row opens with the sender's face";
    EXPECT_TRUE(snapshotState(*harness, "social/long-texts", true));
}

} // namespace
