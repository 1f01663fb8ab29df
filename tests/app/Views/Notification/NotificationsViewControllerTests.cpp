/*
 * Drives the notification list screen against a mock back end and reads the result from the view
 * tree: icons, dots, texts, toasts and the pull spinner. Each test gives the list route a reply,
 * opens the screen through the fixture, waits for the rows, and then taps, pulls or covers the
 * screen. A route is registered before the action that asks for it, and registering it again
 * changes what later requests get. Replies held by a gate stay out until the test opens it, which
 * fixes the order in which taps, reloads and answers meet.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Notification/NotificationsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

constexpr const char* listPath = "/notification/list";

// The id is worked into the texts so that a row can be told by what it shows: id 3 gives 通知3 and
// 内容3. The read state goes out as the number 1 or 0, not as a boolean, and the time is the same
// for every item.
json notification(int64_t id, bool read, const json& type = "like") {
    json item = {{"id", id},
                 {"title", "通知" + std::to_string(id)},
                 {"content", "内容" + std::to_string(id)},
                 {"is_read", read ? 1 : 0},
                 {"created_at", "2026-12-13 21:07:00"}};
    // A null type leaves the key out of the item instead of sending null.
    if (!type.is_null()) item["type"] = type;
    return item;
}

class NotificationsViewControllerTest : public posttest::PostScreenTest {
protected:
    // The reply has to be in place before the screen is shown, since showing it sends the request.
    // Returning means the list was asked for; callers wait for the row count themselves before
    // they look at cells.
    void open(MockReply list) {
        backend().on("GET", listPath, std::move(list));
        show(std::make_shared<NotificationsViewController>());
        waitForRequests("GET", listPath, 1);
    }
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    // Scrolls to the row and lays out first, so that a row below the visible part has a cell to
    // return.
    std::shared_ptr<ui::TableViewCell> cellAt(int row) {
        table()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        return table()->cellForRowAt({0, row});
    }
    // Searches the harness's whole view tree but accepts only views under this row's cell, so
    // equal texts in other rows do not match. The result is null when nothing fits, and several
    // tests use it directly as a yes or no.
    ui::View* inCell(int row, const std::function<bool(const ui::View&)>& match) {
        auto cell = cellAt(row);
        return harness->find([&](const ui::View& v) { return v.isDescendant(cell.get()) && match(v); });
    }
    bool dotShows(int row) {
        return inCell(row, [](const ui::View& v) { return v.accessibilityIdentifier() == "notifications.unreadDot"; });
    }
    // Takes the view in the cell that carries a symbol name; a cell without one gives an empty
    // string, which no expected icon equals.
    std::string iconOf(int row) {
        ui::View* icon = inCell(row, [](const ui::View& v) { return !ScreenHarness::symbolName(v).empty(); });
        return icon ? ScreenHarness::symbolName(*icon) : "";
    }
    // Goes through the rows with inCell, so it scrolls the table as it reads. Contents start with
    // 内容 and are passed over. A row without a title adds an empty string, which keeps one entry
    // per row and lets a missing title show at its own index.
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (int row = 0; row < table()->numberOfRows(0); ++row) {
            ui::View* title = inCell(row, [](const ui::View& v) {
                auto text = ScreenHarness::text(v);
                return text && text->starts_with("通知");
            });
            shown.push_back(title ? *ScreenHarness::text(*title) : "");
        }
        return shown;
    }
};

} // namespace

TEST_F(NotificationsViewControllerTest, CardsShowTheirTypesIconTitleContentAndTime) {
    struct Case {
        json type;
        const char* icon;
    };
    // An item without a type gets the same badged bell as system, while order gets the plain bell,
    // so the two must not be merged into one default.
    const std::vector<Case> cases = {
        {"like", "heart.fill"},
        {"comment", "message.badge.filled.fill"},
        {"follow", "person.crop.circle.fill.badge.plus"},
        {"auth", "checkmark.circle.fill"},
        {"system", "bell.badge.fill"},
        {"order", "bell.fill"},
        {nullptr, "bell.badge.fill"},
    };
    json list = json::array();
    // The size is read before the push: row 0 gets id 1 and is unread, row 1 gets id 2 and is
    // read, and so on in turn. The dot check below relies on this with row % 2 == 0, and the
    // content check with row + 1.
    for (const Case& c : cases)
        list.push_back(notification(static_cast<int64_t>(list.size() + 1), list.size() % 2 == 1, c.type));
    open(MockReply::envelope(list));
    waitFor([&] { return table()->numberOfRows(0) == static_cast<int>(cases.size()); }, "the notifications");
    EXPECT_EQ(navigation->topViewController()->title(), "消息通知");
    const auto page = backend().requests("GET", listPath).at(0);
    EXPECT_EQ(page.queryValue("page"), "1");
    EXPECT_EQ(page.queryValue("page_size"), "20");
    for (int row = 0; row < static_cast<int>(cases.size()); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(iconOf(row), cases[row].icon);
        EXPECT_EQ(dotShows(row), row % 2 == 0);
        EXPECT_TRUE(
            inCell(row, [&](const ui::View& v) { return ScreenHarness::text(v) == "内容" + std::to_string(row + 1); }));
        // The card drops the year and the seconds of created_at and keeps month, day, hour and
        // minute.
        EXPECT_TRUE(inCell(row, [](const ui::View& v) { return ScreenHarness::text(v) == "12-13 21:07"; }));
    }
    EXPECT_TRUE(harness->snapshot("notification/notifications.png"));
}

TEST_F(NotificationsViewControllerTest, ACardWithoutATimeShowsNone) {
    json undated = notification(1, false);
    undated.erase("created_at");
    open(MockReply::envelope(json::array({undated})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the notification");
    // The content must be there first; otherwise a card that was not filled yet would pass the
    // check for a missing time.
    ASSERT_TRUE(inCell(0, [](const ui::View& v) { return ScreenHarness::text(v) == "内容1"; }));
    // Title and content are 通知1 and 内容1, neither with a colon, so a colon in the cell can only
    // come from a time.
    EXPECT_FALSE(inCell(0, [](const ui::View& v) {
        auto text = ScreenHarness::text(v);
        return text && text->find(':') != std::string::npos;
    })) << "not dated now";
}

// Tapped, an unread card is marked read once and stays on the list, read (the server lists read
// notifications too): a pull, or the screen shown again, brings it back as it is, not as news.
TEST_F(NotificationsViewControllerTest, TappingAnUnreadCardMarksItReadOnceAndKeepsItRead) {
    open(MockReply::envelope(json::array({notification(1, false), notification(2, true), notification(3, false)})));
    waitFor([&] { return table()->numberOfRows(0) == 3; }, "the notifications");

    // A read card sends nothing.
    backend().clearRequests();
    // The list request was cleared just above, so the count of zero speaks for this tap alone,
    // after settle has given a request time to go out.
    harness->tap(cellAt(1).get());
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
    EXPECT_FALSE(table()->indexPathForSelectedRow());

    // An unread one: one request however often it is tapped, then it shows read where it was.
    auto marked = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/notification/3/read", MockReply::envelope(nullptr).heldUntil(marked));
    harness->tap(cellAt(2).get());
    // The first request must have reached the back end before the second tap; only then does that
    // tap fall while an answer is out.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap(cellAt(2).get());
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(dotShows(2)) << "unread until the back end answers";
    marked->open();
    waitFor([&] { return !dotShows(2); }, "the card read");
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Counted once all is quiet, so a request sent by the second tap would be in the number.
    EXPECT_EQ(backend().requests("POST", "/notification/3/read").size(), 1u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"通知1", "通知2", "通知3"}));

    // The server lists it, read: a pull and the screen shown again keep it where it was.
    backend().on(
        "GET", "/notification/list",
        MockReply::envelope(json::array({notification(1, false), notification(2, true), notification(3, true)})));
    harness->pullToRefresh(*table());
    waitFor([&] { return !table()->refreshControl()->isRefreshing(); }, "the pull");
    // Covering the list with an empty screen and uncovering it makes it appear again, which is the
    // second way a reload can start.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(titles(), (std::vector<std::string>{"通知1", "通知2", "通知3"}));
    EXPECT_FALSE(dotShows(2));

    // A failed mark keeps the card unread and says why.
    backend().on("POST", "/notification/1/read", MockReply::envelope(nullptr, 1001, "操作失败"));
    // The refusal sits in the envelope as code 1001 with its message, and that message is what the
    // toast must show.
    harness->tap(cellAt(0).get());
    waitFor([&] { return toastShows("操作失败"); }, "the failure");
    EXPECT_EQ(table()->numberOfRows(0), 3);
    EXPECT_TRUE(dotShows(0));
}

// A notification whose reply leaves out its read state, or sends null, is unread: it shows the dot,
// and a tap marks it read.
TEST_F(NotificationsViewControllerTest, ANotificationWithoutItsReadStateIsUnread) {
    // Both items are built as read and then lose that state, so a dot on rows 0 and 1 can only
    // come from the missing or null value. Row 2 keeps its 1 and shows that the dot is not simply
    // on every card.
    json leftOut = notification(1, true);
    leftOut.erase("is_read");
    json null = notification(2, true);
    null["is_read"] = nullptr;
    open(MockReply::envelope(json::array({leftOut, null, notification(3, true)})));
    waitFor([&] { return table()->numberOfRows(0) == 3; }, "the notifications");
    EXPECT_TRUE(dotShows(0));
    EXPECT_TRUE(dotShows(1));
    EXPECT_FALSE(dotShows(2));
    // The reply carries no data; its success alone is enough to clear the dot.
    backend().on("POST", "/notification/1/read", MockReply::envelope(nullptr));
    harness->tap(cellAt(0).get());
    waitFor([&] { return !dotShows(0); }, "the card read");
    EXPECT_EQ(table()->numberOfRows(0), 3);
    EXPECT_EQ(backend().requests("POST", "/notification/1/read").size(), 1u);
}

TEST_F(NotificationsViewControllerTest, MarkAllReadClearsTheDotsAndSaysSo) {
    open(MockReply::envelope(json::array({notification(1, false), notification(2, false)})));
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the notifications");

    // The refusal comes first, while both dots are still there to lose. The later success then
    // also shows that a failed attempt does not block the next, hence two requests at the end.
    backend().on("POST", "/notification/read-all", MockReply::envelope(nullptr, 1001, "操作失败"));
    ASSERT_TRUE(harness->tap("全部标记为已读"));
    waitFor([&] { return toastShows("操作失败"); }, "the failure");
    EXPECT_FALSE(toastShows("已标记全部为已读"));
    EXPECT_TRUE(dotShows(0));

    backend().on("POST", "/notification/read-all", MockReply::envelope(nullptr));
    ASSERT_TRUE(harness->tap("全部标记为已读"));
    waitFor([&] { return toastShows("已标记全部为已读"); }, "the success");
    EXPECT_FALSE(dotShows(0));
    EXPECT_FALSE(dotShows(1));
    EXPECT_EQ(backend().requests("POST", "/notification/read-all").size(), 2u);
}

// A list read before "mark all read" answered, and come after it, does not bring the dots back.
TEST_F(NotificationsViewControllerTest, AListThatComesAfterMarkAllReadKeepsTheDotsCleared) {
    open(MockReply::envelope(json::array({notification(1, false), notification(2, false)})));
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the notifications");
    auto late = std::make_shared<testsupport::MockGate>();
    // The replies are handed out in turn. The first, held, is the list as it was before the marks,
    // with both items unread; the second has both read and serves a further request, should the
    // screen make one.
    backend().on("GET", listPath,
                 std::vector<MockReply>{
                     MockReply(MockReply::envelope(json::array({notification(1, false), notification(2, false)})))
                         .heldUntil(late),
                     MockReply::envelope(json::array({notification(1, true), notification(2, true)}))});
    harness->pullToRefresh(*table());
    // The pull has to take the held reply before "mark all read" is sent, or the late list would
    // not be older than the marks.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("POST", "/notification/read-all", MockReply::envelope(nullptr));
    ASSERT_TRUE(harness->tap("全部标记为已读"));
    waitFor([&] { return toastShows("已标记全部为已读"); }, "the marks cleared");
    ASSERT_FALSE(dotShows(0));
    // Only now does the old list arrive, with is_read 0 for both rows. Taking it as it stands
    // would bring the dots back; the spinner has to end all the same.
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(table()->numberOfRows(0), 2);
    EXPECT_FALSE(dotShows(0));
    EXPECT_FALSE(dotShows(1));
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
}

TEST_F(NotificationsViewControllerTest, PullingReloadsThePageAndTheSpinnerEndsOnFailureToo) {
    open(MockReply::envelope(json::array({notification(1, false)})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the notifications");

    // Holding the refusal keeps the pull unfinished, so the turning spinner can be checked before
    // the answer ends it.
    auto refused = std::make_shared<testsupport::MockGate>();
    backend().on("GET", listPath, MockReply::envelope(nullptr, 1001, "稍后再试").heldUntil(refused));
    harness->pullToRefresh(*table());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_TRUE(table()->refreshControl()->isRefreshing());
    refused->open();
    waitFor([&] { return toastShows("稍后再试"); }, "the failure");
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
    EXPECT_EQ(table()->numberOfRows(0), 1);

    // The new ids share nothing with the old row, so the titles tell a replaced page from one that
    // was added to: 通知1 must be gone.
    backend().on("GET", listPath, MockReply::envelope(json::array({notification(5, true), notification(6, false)})));
    harness->pullToRefresh(*table());
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the new first page");
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
    EXPECT_EQ(titles(), (std::vector<std::string>{"通知5", "通知6"}));
    // The last request is the one from this pull; it asks for page 1 again and not for the page
    // after it.
    EXPECT_EQ(backend().requests("GET", listPath).back().queryValue("page"), "1");
}
