/*
 * Drives a NotificationsViewModel against a scripted backend through paging, refreshing and
 * marking as read. Loads and marks meet in the same held list and unread count, so several tests
 * hold a reply back with a gate, let another request answer first, and then open the gate to see
 * that the late page does no harm. Load results and refused marks go to one log, the marks under
 * their own prefix. The last test needs no backend: it checks the icon and title chosen for a
 * type.
 */
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/NotificationsViewModel.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

using NotificationsViewModelTest = viewmodeltest::ViewModelTest<NotificationsViewModel>;

constexpr const char* listPath = "/notification/list";

json notice(int64_t id, bool read = false) {
    return {{"id", id}, {"type", "like"}, {"title", "通知" + std::to_string(id)}, {"is_read", read ? 1 : 0}};
}

// `count` notifications from id `first` on, every third one read.
json page(int64_t first, int count) {
    json list = json::array();
    // The third, sixth and so on are read, so a page of 20 has 6 read and 14 unread.
    for (int i = 0; i < count; ++i) list.push_back(notice(first + i, i % 3 == 2));
    return list;
}

std::vector<int64_t> ids(const NotificationsViewModel& model) {
    std::vector<int64_t> shown;
    for (const NotificationItem& item : model.notifications) shown.push_back(item.id);
    return shown;
}

} // namespace

// Whether more is expected is judged by the length of the last page against 20, and the page
// number moves on by one for each answered load, whatever its length.
TEST_F(NotificationsViewModelTest, PagesAppendAndAFullPageMeansMore) {
    struct Case {
        const char* name;
        int firstCount;
        int secondCount;
        bool moreAfterFirst;
        bool moreAfterSecond;
    };
    // In the last case 19 rows clear hasMoreData, yet the second load is still sent, and its 20
    // rows set the flag again. The flag informs the caller; it does not block a load.
    const Case cases[] = {
        {"exactly a page, then one short", 20, 19, true, false},
        {"more than a page, then none", 21, 0, true, false},
        {"one short at once", 19, 20, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetModel();
        backend().clearRequests();
        // The second page starts at id 100, clear of the first page's ids, since a repeated id
        // would be shown once and the sum of the two counts would not hold.
        backend().on("GET", listPath,
                     std::vector<MockReply>{MockReply::envelope(page(1, c.firstCount)),
                                            MockReply::envelope(page(100, c.secondCount))});
        model->loadNotifications();
        ASSERT_TRUE(waitForLog(4, 0.1));
        EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
        EXPECT_EQ(model->hasMoreData, c.moreAfterFirst);
        EXPECT_EQ(model->currentPage, 2);
        // Every third row is read and the division rounds down: 20 gives 20 - 6 = 14, 21 gives 14,
        // 19 gives 13.
        EXPECT_EQ(model->unreadCount, c.firstCount - c.firstCount / 3);

        model->loadNotifications();
        // The log is not cleared between the loads, so eight lines are two loads of four.
        ASSERT_TRUE(waitForLog(8, 0.1));
        EXPECT_EQ(model->hasMoreData, c.moreAfterSecond);
        EXPECT_EQ(model->currentPage, 3);
        EXPECT_EQ(model->notifications.size(), static_cast<std::size_t>(c.firstCount + c.secondCount));

        const auto requests = backend().requests("GET", listPath);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].queryValue("page"), "1");
        EXPECT_EQ(requests[1].queryValue("page"), "2");
        EXPECT_EQ(requests[1].queryValue("page_size"), "20");
        EXPECT_EQ(requests[1].queryValue("type"), std::nullopt);
    }
}

TEST_F(NotificationsViewModelTest, ARefreshReplacesTheListAndDropsThePageItSuperseded) {
    backend().on("GET", listPath, MockReply::envelope(page(1, 20)));
    model->loadNotifications();
    ASSERT_TRUE(waitForLog(4));
    log.clear();

    // A next page is on its way when the user pulls: the page comes late and is dropped.
    auto nextPage = std::make_shared<testsupport::MockGate>();
    // The first reply goes to the next page and waits at the gate; the second is there for the
    // refresh.
    backend().on(
        "GET", listPath,
        std::vector<MockReply>{MockReply::envelope(page(21, 20)).heldUntil(nextPage), MockReply::envelope(page(1, 3))});
    model->loadNotifications();
    // The next page must have taken the held reply before the refresh is sent, or the two requests
    // could swap replies.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // A page is out already, so this call sends and logs nothing. The refresh after it goes out
    // all the same.
    model->loadNotifications();
    model->loadNotifications(true);
    // Five lines: one "loading" each for the next page and the refresh, then the three closing
    // lines of the refresh alone.
    ASSERT_TRUE(waitForLog(5));
    // Opened only after the refresh has reported, so that page 2 arrives as the superseded reply.
    nextPage->open();
    settle();
    EXPECT_EQ(backend().requests("GET", listPath).size(), 3u) << "one next page at a time, then the refresh";
    EXPECT_EQ(ids(*model), (std::vector<int64_t>{1, 2, 3}));
    // The refresh brought page 1, so the next is 2; its 3 rows are fewer than 20, so no more are
    // expected.
    EXPECT_EQ(model->currentPage, 2);
    EXPECT_FALSE(model->hasMoreData);
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loading", "loaded", "success", "update"}));

    // A failed load keeps the list, the page and the flag.
    log.clear();
    backend().on("GET", listPath, MockReply::envelope(nullptr, 1001, "服务器开小差了"));
    model->loadNotifications(true);
    ASSERT_TRUE(waitForLog(3, 0.1));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 服务器开小差了"}));
    EXPECT_EQ(ids(*model), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(model->currentPage, 2) << "a failed refresh keeps where paging stands";
}

// Marked read, a notification stays on the list, read, as the server goes on listing it, and only
// once the server took the mark. (A page that lists one twice shows it once.)
TEST_F(NotificationsViewModelTest, MarkingOneReadKeepsItReadOnSuccessOnly) {
    backend().on("GET", listPath, MockReply::envelope(json::array({notice(1), notice(2), notice(2), notice(3)})));
    model->loadNotifications();
    ASSERT_TRUE(waitForLog(4));
    ASSERT_EQ(ids(*model), (std::vector<int64_t>{1, 2, 3}));
    // Four rows came, but the second copy of id 2 is counted neither as a row nor as unread.
    ASSERT_EQ(model->unreadCount, 3);

    // The cases run one after another on the same model, so each starts from the unread count the
    // one before left: 3 after the refusal, 2 after the mark, still 2 after the unknown id.
    struct Case {
        const char* name;
        int64_t id;
        MockReply reply;
        std::vector<std::string> log;
        // Optional, so that a completion that never came differs from one that answered no.
        std::optional<bool> completion;
        std::vector<int64_t> idsAfter;
        int unreadAfter;
    };
    const Case cases[] = {
        {"the server refuses",
         2,
         MockReply::envelope(nullptr, 1001, "操作失败"),
         {"write error 操作失败"},
         false,
         {1, 2, 3},
         3},
        {"marked read", 2, MockReply::envelope(true), {"update"}, true, {1, 2, 3}, 2},
        {"an id not held", 42, MockReply::envelope(true), {}, true, {1, 2, 3}, 2},
    };
    // A mark the server did not take is a write's failure, not a failed load of the page.
    model->onWriteError = [this](const NetworkError& error) {
        // The prefix keeps a refused mark apart from the "error" line that a failed load writes.
        log.push_back("write error " + error.errorDescription());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on("POST", "/notification/" + std::to_string(c.id) + "/read", c.reply);
        // Only the id is filled in: the model finds its own row by id and does not need the
        // caller's copy to match.
        NotificationItem item;
        item.id = c.id;
        std::optional<bool> answered;
        model->markAsRead(item, [&](bool ok) { answered = ok; });
        // The unknown id logs nothing, so the wait is for the completion and not for a log line.
        ASSERT_TRUE(harness->waitUntil([&] { return answered.has_value(); }));
        // Lets a callback that comes after the completion reach the log before it is compared.
        settle(0.1);
        EXPECT_EQ(answered, c.completion);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(ids(*model), c.idsAfter);
        EXPECT_EQ(model->unreadCount, c.unreadAfter);
        for (const NotificationItem& held : model->notifications) {
            if (held.id == c.id) {
                // Row 2 must still be unread after the refusal and read after the success; for id
                // 42 the loop matches no row.
                EXPECT_EQ(held.isRead, c.completion == true);
            }
        }
    }
}

TEST_F(NotificationsViewModelTest, MarkingAllReadMarksTheHeldOnesRead) {
    backend().on("GET", listPath, MockReply::envelope(page(1, 6)));
    model->loadNotifications();
    ASSERT_TRUE(waitForLog(4));
    // Of six rows the ones with ids 3 and 6 came read, which leaves four.
    ASSERT_EQ(model->unreadCount, 4);

    log.clear();
    // The refusal goes first, so the later success starts from the same four unread rows and
    // proves the failure changed none.
    backend().on("POST", "/notification/read-all", MockReply::envelope(nullptr, 1001, "操作失败"));
    model->onWriteError = [this](const NetworkError& error) {
        log.push_back("write error " + error.errorDescription());
    };
    std::optional<bool> answered;
    model->markAllAsRead([&](bool ok) { answered = ok; });
    ASSERT_TRUE(harness->waitUntil([&] { return answered.has_value(); }));
    settle(0.1);
    EXPECT_EQ(answered, false);
    EXPECT_EQ(log, std::vector<std::string>{"write error 操作失败"});
    EXPECT_EQ(model->unreadCount, 4);

    log.clear();
    // It still holds the answer of the refused mark; without the reset the next wait would end at
    // once.
    answered.reset();
    backend().on("POST", "/notification/read-all", MockReply::envelope(true));
    model->markAllAsRead([&](bool ok) { answered = ok; });
    ASSERT_TRUE(harness->waitUntil([&] { return answered.has_value(); }));
    settle(0.1);
    EXPECT_EQ(answered, true);
    EXPECT_EQ(log, std::vector<std::string>{"update"});
    EXPECT_EQ(model->unreadCount, 0);
    EXPECT_EQ(model->notifications.size(), 6u);
    for (const NotificationItem& item : model->notifications) EXPECT_EQ(item.isRead, true);
}

// A page read before a mark answered is dropped when it comes and asked for again: the first page
// of a refresh, or the next page where it was.
TEST_F(NotificationsViewModelTest, APageReadBeforeAMarkIsAskedForAgain) {
    struct Case {
        const char* name;
        bool refresh;
        const char* pageAskedAgain;
        // The first id of the page asked for again.
        int64_t firstId;
        std::size_t heldAfter;
    };
    // A refresh puts 20 rows in place of the 20 held; the next page adds ids 21 to 40 to them,
    // which makes 40.
    const Case cases[] = {{"a refresh out", true, "1", 1, 20u}, {"the next page out", false, "2", 21, 40u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetModel();
        backend().clearRequests();
        backend().on("GET", listPath, MockReply::envelope(page(1, 20)));
        model->loadNotifications();
        ASSERT_TRUE(waitForLog(4));
        auto late = std::make_shared<testsupport::MockGate>();
        // The same rows with every read flag set: what the server lists once the mark is taken.
        json read = page(c.firstId, 20);
        for (json& item : read) item["is_read"] = 1;
        // The held reply still has unread rows; the one for the repeated request has none.
        backend().on("GET", listPath,
                     std::vector<MockReply>{MockReply(MockReply::envelope(page(c.firstId, 20))).heldUntil(late),
                                            MockReply::envelope(read)});
        model->loadNotifications(c.refresh);
        // The page has to be out before the mark is sent, or it would not count as read before the
        // mark.
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        backend().on("POST", "/notification/read-all", MockReply::envelope(true));
        std::optional<bool> answered;
        model->markAllAsRead([&](bool ok) { answered = ok; });
        ASSERT_TRUE(harness->waitUntil([&] { return answered.has_value(); }));
        // The mark has answered by now, so the page that arrives here is out of date.
        late->open();
        ASSERT_TRUE(harness->waitUntilQuiet());
        const auto asked = backend().requests("GET", listPath);
        // Three requests: the first load, the page that was dropped, and the same page again.
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked.back().queryValue("page"), c.pageAskedAgain);
        EXPECT_EQ(model->notifications.size(), c.heldAfter);
        // Had the held page been taken, 14 of its 20 rows would be unread.
        EXPECT_EQ(model->unreadCount, 0) << "no mark comes undone";
    }
}

TEST(NotificationTypes, IconAndTitleByExactType) {
    struct Case {
        const char* type;
        const char* icon;
        const char* title;
    };
    // Types match exactly, upper and lower case included: "Like" falls back to the general icon
    // and title, as an unlisted or empty type does. "system" has an icon and title of its own,
    // apart from the fallback.
    const Case cases[] = {
        {"like", "heart.fill", "点赞通知"},
        {"comment", "message.badge.filled.fill", "评论通知"},
        {"follow", "person.crop.circle.fill.badge.plus", "关注通知"},
        {"auth", "checkmark.circle.fill", "认证通知"},
        {"system", "bell.badge.fill", "系统通知"},
        {"Like", "bell.fill", "通知"},
        {"order", "bell.fill", "通知"},
        {"", "bell.fill", "通知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(NotificationsViewModel::typeIcon(c.type), c.icon);
        EXPECT_EQ(NotificationsViewModel::typeTitle(c.type), c.title);
    }
}
