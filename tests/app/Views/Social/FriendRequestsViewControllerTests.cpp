/*
 * Runs the friend-request screen against a mock back end and reads the result from the rendered
 * rows. A test registers its replies, opens the screen, waits for a request or a row count, and
 * then looks at names, buttons and state words row by row. Replies held behind a gate fix the
 * order in which overlapping requests finish, so the moments between a request and its answer can
 * be checked. The mock's record of requests is shared through a test, so expected counts add up
 * from the opening read unless the record is cleared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Views/Social/FriendRequestsViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

constexpr const char* receivedPath = "/social/friend-requests/received";
constexpr const char* sentPath = "/social/friend-requests/sent";

// Request and user ids differ on purpose: request 7 belongs to user 507, so a path built from the
// wrong id would not match the ".../7/accept" the tests expect.
json friendRequest(int64_t id, const std::string& name, const std::string& status) {
    return {{"id", id},           {"userId", 500 + id},  {"username", name},
            {"rank", "CS2 黄金"}, {"message", "一起玩"}, {"status", status}};
}

class FriendRequestsViewControllerTest : public posttest::PostScreenTest {
protected:
    // The reply has to be registered before the screen is shown, because showing it starts the
    // read. This waits for the request rather than for rows, so each test follows it with its own
    // wait on the table.
    void open(MockReply received) {
        backend().on("GET", receivedPath, std::move(received));
        show(std::make_shared<FriendRequestsViewController>());
        waitForRequests("GET", receivedPath, 1);
    }
    // Null when no table is on screen, as when a failure has taken its place. The row helpers
    // below use the result unchecked and so need the list to be showing.
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    // Scrolls without animation and lays out before asking for the cell, so that a row further
    // down has its view built by the time it is looked up.
    std::shared_ptr<ui::TableViewCell> cellAt(int row) {
        table()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        return table()->cellForRowAt({0, row});
    }
    // The visible button titled `title` in `row`, or null.
    ui::Button* buttonIn(int row, const std::string& title) {
        auto cell = cellAt(row);
        // The search runs over the whole screen and is narrowed to this row by descent from its
        // cell. A search that finds nothing passes null through the cast.
        return dynamic_cast<ui::Button*>(harness->find([&](const ui::View& v) {
            auto* button = dynamic_cast<const ui::Button*>(&v);
            return button && v.isDescendant(cell.get()) && button->currentTitle() == title;
        }));
    }
    // Takes the first text found inside each cell as the name, so it relies on the name coming
    // before the rank and message in search order. A row without text adds an empty string, which
    // keeps the result as long as the table.
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (int row = 0; row < table()->numberOfRows(0); ++row) {
            auto cell = cellAt(row);
            auto* label =
                harness->find([&](const ui::View& v) { return v.isDescendant(cell.get()) && ScreenHarness::text(v); });
            shown.push_back(label ? *ScreenHarness::text(*label) : "");
        }
        return shown;
    }
    // Index 0 is 收到 and 1 is 发送. The segment's centre is in the control's own coordinates and has
    // to be converted before the tap.
    void tapSegment(int index) {
        auto* control = harness->find<ui::SegmentedControl>();
        const core::Rect rect = control->segmentRect(index);
        harness->tapAt(control->convertPointTo({rect.midX(), rect.midY()}, nullptr));
    }
};

} // namespace

TEST_F(FriendRequestsViewControllerTest, OnlyPendingReceivedRequestsOfferAnAnswer) {
    open(MockReply::envelope(json::array({friendRequest(1, "阿强", "pending"), friendRequest(2, "小白", "accepted"),
                                          friendRequest(3, "喵喵", "Pending"), friendRequest(4, "大熊", "rejected")})));
    waitFor([&] { return table()->numberOfRows(0) == 4; }, "the received list");
    EXPECT_EQ(navigation->topViewController()->title(), "好友申请");
    struct Case {
        int row;
        bool answerable;
        const char* state; // what an answered request says in the buttons' place
    };
    // The match on "pending" is exact: "Pending" in row 2 gets no buttons and falls to the general
    // 已处理, while "accepted" and "rejected" have words of their own.
    for (const Case& c :
         {Case{0, true, nullptr}, Case{1, false, "已接受"}, Case{2, false, "已处理"}, Case{3, false, "已拒绝"}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(buttonIn(c.row, "接受") != nullptr, c.answerable);
        EXPECT_EQ(buttonIn(c.row, "拒绝") != nullptr, c.answerable);
        auto cell = cellAt(c.row);
        const ui::View* state = harness->find([&](const ui::View& v) {
            // The null test must stand before the string is built, since constructing a
            // std::string from a null pointer is undefined.
            return v.isDescendant(cell.get()) && c.state && ScreenHarness::text(v) == std::string(c.state);
        });
        // For row 0 c.state is null, so nothing is found, the && stops before shows() is called
        // with null, and false is compared with false.
        EXPECT_EQ(state != nullptr && harness->shows(c.state), c.state != nullptr);
    }
    EXPECT_TRUE(harness->snapshot("social/friend-requests.png"));

    // The sent list shows the user's own requests, which only the other side can answer.
    auto sent = std::make_shared<testsupport::MockGate>();
    // Holding the reply keeps the sent list loading for as long as the test needs to look at the
    // table in between.
    backend().on("GET", sentPath,
                 MockReply::envelope(json::array({friendRequest(9, "老王", "pending")})).heldUntil(sent));
    tapSegment(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(table()->numberOfRows(0), 0) << "no received row stands under 发送 while its list loads";
    sent->open();
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the sent list");
    EXPECT_EQ(names(), std::vector<std::string>{"老王"});
    EXPECT_FALSE(buttonIn(0, "接受"));
    EXPECT_FALSE(buttonIn(0, "拒绝"));
    EXPECT_TRUE(harness->shows("等待对方回应")) << "the user's own request waits for the other side";
}

TEST_F(FriendRequestsViewControllerTest, AnAnswerIsSentOnceAndTheListReloads) {
    open(MockReply::envelope(json::array({friendRequest(7, "阿强", "pending")})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the received list");
    struct Case {
        const char* button;
        const char* path;
    };
    for (const Case& c :
         {Case{"接受", "/social/friend-requests/7/accept"}, Case{"拒绝", "/social/friend-requests/7/reject"}}) {
        SCOPED_TRACE(c.button);
        // Starts the record afresh for each button, so the counts of 1 below refer to this pass
        // and leave out the opening read.
        backend().clearRequests();
        auto answered = std::make_shared<testsupport::MockGate>();
        backend().on("POST", c.path, MockReply::envelope(nullptr).heldUntil(answered));
        // The reload still lists request 7 as pending, which brings both buttons back and gives
        // the second pass a row to answer.
        backend().on("GET", receivedPath, MockReply::envelope(json::array({friendRequest(7, "阿强", "pending")})));
        ASSERT_TRUE(buttonIn(0, c.button));
        harness->tap(buttonIn(0, c.button));
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        // The first answer is still held here, so this tap falls while it is under way.
        harness->tap(buttonIn(0, c.button));
        // Gives a wrongly sent second request time to reach the back end before the count is read.
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(backend().requests("POST", c.path).size(), 1u);
        answered->open();
        waitForRequests("GET", receivedPath, 1);
        EXPECT_EQ(backend().requests("POST", c.path).size(), 1u) << "a second tap while the answer runs sends nothing";
        waitFor([&] { return buttonIn(0, c.button) != nullptr; }, "the server still listing it as open");
    }

    // A refused answer says why, keeps the row as it was and asks for no list.
    backend().clearRequests();
    // The refusal is carried by the envelope's code, 1001, and its message is the text expected in
    // the toast.
    backend().on("POST", "/social/friend-requests/7/accept", MockReply::envelope(nullptr, 1001, "该申请已处理"));
    harness->tap(buttonIn(0, "接受"));
    waitFor([&] { return toastShows("该申请已处理"); }, "the refusal");
    EXPECT_TRUE(backend().requests("GET", receivedPath).empty());
    EXPECT_TRUE(buttonIn(0, "接受"));
}

// Received rows are on screen before the switch, so the test shows that a failed sent list clears
// them instead of leaving them under the wrong segment.
TEST_F(FriendRequestsViewControllerTest, ABrokenListOfTheOtherSegmentShowsItsFailureNotTheRowsLeft) {
    open(MockReply::envelope(json::array({friendRequest(1, "阿强", "pending")})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the received list");

    // A list with an element lacking "status" fails as a whole: 发送 says so, with none of 收到's rows.
    json broken = friendRequest(2, "小白", "pending");
    broken.erase("status");
    backend().on("GET", sentPath, MockReply::envelope(json::array({broken})));
    tapSegment(1);
    waitFor([&] { return harness->findContainingText("数据解析失败") != nullptr; }, "the failure");
    EXPECT_FALSE(table()) << "the list gives way to the failure";
    EXPECT_FALSE(harness->findByText("阿强"));
    EXPECT_TRUE(harness->findByText("重试"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "social/sent-failed", true));
}

TEST_F(FriendRequestsViewControllerTest, ALateListOfASegmentLeftIsDropped) {
    open(MockReply::envelope(json::array({friendRequest(1, "阿强", "pending")})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the received list");

    // Back and forth quickly: the slow sent list answers after the received one and is dropped.
    auto lateSent = std::make_shared<testsupport::MockGate>();
    backend().on("GET", sentPath,
                 MockReply::envelope(json::array({friendRequest(3, "老王", "pending")})).heldUntil(lateSent));
    // The name changes from 阿强 to 喵喵, so seeing it proves that the rows come from the new read and
    // were not left from the opening one.
    backend().on("GET", receivedPath, MockReply::envelope(json::array({friendRequest(4, "喵喵", "pending")})));
    tapSegment(0);
    tapSegment(1);
    tapSegment(0);
    waitFor([&] { return names() == std::vector<std::string>{"喵喵"}; }, "the received list");
    // Makes sure the sent request really is outstanding; without it, opening the gate would prove
    // nothing.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    lateSent->open();
    // The late reply must be fully handled before the names are read, or the check could pass
    // merely because it had not arrived yet.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(names(), std::vector<std::string>{"喵喵"});
    EXPECT_TRUE(buttonIn(0, "接受"));
}

// An answer taken shows on its row at once (its buttons go), before the list read again answers; a
// read of the list made before the answer, answering late with the request still open, is dropped.
// Shown again, the list is read again quietly.
TEST_F(FriendRequestsViewControllerTest, AnAnswerTakenShowsAtOnceAndOutranksAnOlderRead) {
    open(MockReply::envelope(json::array({friendRequest(7, "阿强", "pending")})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the received list");
    auto olderRead = std::make_shared<testsupport::MockGate>();
    auto readAfter = std::make_shared<testsupport::MockGate>();
    // The replies are used in order: the first read after this line gets the older one, still
    // pending, and the next gets the accepted one. Separate gates let the test release each when
    // it chooses.
    backend().on("GET", receivedPath,
                 std::vector<MockReply>{
                     MockReply::envelope(json::array({friendRequest(7, "阿强", "pending")})).heldUntil(olderRead),
                     MockReply::envelope(json::array({friendRequest(7, "阿强", "accepted")})).heldUntil(readAfter)});
    backend().on("POST", "/social/friend-requests/7/accept", MockReply::envelope(nullptr));

    // Covering the screen and uncovering it makes it appear again, which starts the second read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // The record is not cleared in this test: 1 is the opening read, 2 the one on reappearing, and
    // 3 the one that follows the answer.
    waitForRequests("GET", receivedPath, 2);
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the list is read again";

    harness->tap(buttonIn(0, "接受"));
    // Both reads are still held, so the buttons can only have gone because of the answer itself.
    waitFor([&] { return buttonIn(0, "接受") == nullptr; }, "the answer on its row");
    EXPECT_FALSE(buttonIn(0, "拒绝"));
    EXPECT_EQ(names(), std::vector<std::string>{"阿强"});
    waitForRequests("GET", receivedPath, 3);

    olderRead->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(buttonIn(0, "接受")) << "the read made before the answer brought it back";
    readAfter->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(buttonIn(0, "接受"));
    // Neither the dropped read nor the quiet reload may raise a message.
    EXPECT_TRUE(harness->toastTexts().empty());
}
