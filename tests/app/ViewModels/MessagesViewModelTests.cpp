/*
 * Drives a MessagesViewModel against a scripted backend and compares the callbacks it logs, the
 * lists it holds and the requests it sends. Each test scripts its replies first, starts a load,
 * and waits for the expected number of log lines before it looks at the lists. The log grows
 * across loads, so a test clears it between two loads it wants to compare apart. The read marks at
 * the end are local to the model, which is why that test checks for silence rather than for a
 * reply.
 */
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "ViewModels/MessagesViewModel.h"
#include "ViewModelTest.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

using MessagesViewModelTest = viewmodeltest::ViewModelTest<MessagesViewModel>;

json conversation(int64_t id) { return {{"id", id}, {"partner_name", "玩家" + std::to_string(id)}}; }
// The read flag is sent as the number 1 or 0, not as a JSON boolean, so the isRead checks rest on
// numbers being decoded.
json notification(int64_t id, bool read = false) {
    return {{"id", id}, {"title", "通知" + std::to_string(id)}, {"is_read", read ? 1 : 0}};
}

} // namespace

TEST_F(MessagesViewModelTest, EachLoadReportsInOrderAndAFailureKeepsTheList) {
    // Each case runs the same load twice on one model: the first reply fills the list, the second
    // replaces it or fails.
    struct Case {
        const char* name;
        const char* path;
        std::function<void(MessagesViewModel&)> load;
        // Reads the size of the list under test, so one loop serves both conversations and
        // notifications.
        std::function<std::size_t(const MessagesViewModel&)> held;
        MockReply first;
        MockReply second;
        std::vector<std::string> firstLog;
        std::size_t afterFirst;
        std::vector<std::string> secondLog;
        std::size_t afterSecond;
    };
    const auto conversations = [](const MessagesViewModel& m) { return m.conversations.size(); };
    const auto notifications = [](const MessagesViewModel& m) { return m.notifications.size(); };
    // In the second case a list of 2 is followed by one of 1: appending would hold 3, replacing
    // holds 1. In the third the item has no id, so decoding fails and the 1 row of the first load
    // stays.
    const std::vector<Case> cases = {
        {"conversations replaced whole, then kept",
         "/message/conversations",
         [](MessagesViewModel& m) { m.loadConversations(); },
         conversations,
         MockReply::envelope(json::array({conversation(1), conversation(2), conversation(3)})),
         MockReply::envelope(nullptr, 1001, "服务器开小差了"),
         {"loading", "loaded", "success", "update"},
         3,
         {"loading", "loaded", "error 服务器开小差了"},
         3},
        {"notifications replaced whole by a shorter list",
         "/notification/list",
         [](MessagesViewModel& m) { m.loadNotifications(); },
         notifications,
         MockReply::envelope(json::array({notification(1), notification(2)})),
         MockReply::envelope(json::array({notification(9)})),
         {"loading", "loaded", "success", "update"},
         2,
         {"loading", "loaded", "success", "update"},
         1},
        {"an undecodable list is an error",
         "/notification/list",
         [](MessagesViewModel& m) { m.loadNotifications(); },
         notifications,
         MockReply::envelope(json::array({notification(4)})),
         MockReply::envelope(json::array({{{"title", "没有编号"}}})),
         {"loading", "loaded", "success", "update"},
         1,
         {"loading", "loaded", "error"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is compared whole below, so a case needs an empty log as well as a model without
        // the rows of the case before.
        resetModel();
        // The replies are used up in order: the first load gets the first, the second load the
        // second.
        backend().on("GET", c.path, std::vector<MockReply>{c.first, c.second});

        c.load(*model);
        ASSERT_TRUE(waitForLog(c.firstLog.size(), 0.1));
        EXPECT_EQ(log, c.firstLog);
        EXPECT_EQ(c.held(*model), c.afterFirst);

        // waitForLog counts from the start of the log, so the first load's four lines would
        // already cover the three that a failing second load is waited for.
        log.clear();
        c.load(*model);
        ASSERT_TRUE(waitForLog(c.secondLog.size(), 0.1));
        // An error line is compared by its start: the decoder's words follow it.
        for (std::string& line : log)
            if (line.starts_with("error") && c.secondLog.back() == "error") line = "error";
        EXPECT_EQ(log, c.secondLog);
        EXPECT_EQ(c.held(*model), c.afterSecond);
    }
}

TEST_F(MessagesViewModelTest, NotificationsAskForTheFirstFiftyOfEveryType) {
    backend().on("GET", "/notification/list", MockReply::envelope(json::array()));
    model->loadNotifications();
    // An empty list still reports all four lines of a successful load.
    ASSERT_TRUE(waitForLog(4, 0.1));
    const auto requests = backend().requests("GET", "/notification/list");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("page"), "1");
    EXPECT_EQ(requests[0].queryValue("page_size"), "50");
    // No type parameter is sent at all, which is how the request covers every type.
    EXPECT_EQ(requests[0].queryValue("type"), std::nullopt);
}

TEST_F(MessagesViewModelTest, ReadMarkChangesOnlyTheFirstMatchOnThisCopy) {
    // Two rows share id 2, so a mark that went on past the first match would show in the last row.
    backend().on("GET", "/notification/list",
                 MockReply::envelope(json::array({notification(1), notification(2), notification(2)})));
    model->loadNotifications();
    ASSERT_TRUE(waitForLog(4, 0.1));
    log.clear();
    backend().clearRequests();

    model->markAsRead(2);
    // No row has id 77: the mark finds nothing and must leave the rows alone.
    model->markAsRead(77);
    // Nothing is expected to happen, so there is no event to wait for; settling gives a stray
    // callback or request time to show.
    settle(0.1);

    EXPECT_FALSE(model->notifications[0].isRead);
    EXPECT_TRUE(model->notifications[1].isRead);
    EXPECT_FALSE(model->notifications[2].isRead);
    EXPECT_TRUE(log.empty()) << "a local mark reports nothing";
    EXPECT_EQ(backend().requestCount(), 0u) << "a local mark sends nothing";
}
