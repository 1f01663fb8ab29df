#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MessagesScreenTest.h"
#include "Views/Messages/ChatDetailViewController.h"
#include "Views/Messages/ChatViewController.h"

namespace {

using namespace messagestest;

constexpr const char* historyPath = "/message/messages";

// The two ways into a chat: from the 消息 list (the conversation known) and from a person (the
// conversation asked for first).
enum class ChatOpened { fromTheList, fromAPerson };

class ChatOrderTest : public MessagesScreenTest {
protected:
    // A message of the history, the signed-in user's or the partner's by turns.
    static json message(int64_t id, const std::string& content, std::optional<std::string> sent) {
        json m = {{"id", id}, {"sender_id", id % 2 == 0 ? me : int64_t{200}}, {"content", content}};
        if (sent) m["created_at"] = *sent;
        return m;
    }

    // The chat opened one way on a history of `page`: its messages' texts, the newest (drawn
    // lowest) first.
    std::vector<std::string> shownOrder(ChatOpened way, const json& page) {
        backend().on("GET", historyPath, MockReply::envelope(page));
        if (way == ChatOpened::fromTheList) {
            show(std::make_shared<ChatViewController>(31, "阿强"));
        } else {
            backend().on("POST", "/message/conversation", MockReply::envelope({{"id", 31}}));
            show(std::make_shared<ChatDetailViewController>(200, "阿强"));
        }
        waitForRequests("GET", historyPath, 1);
        waitFor([&] { return table() && table()->numberOfRows(0) == static_cast<int>(page.size()); }, "the history");
        std::vector<std::string> texts;
        for (int row = 0; row < table()->numberOfRows(0); ++row) {
            const std::vector<std::string> shown = cellTexts(*cellAt(row));
            texts.push_back(shown.empty() ? "" : shown.front());
        }
        return texts;
    }
};

} // namespace

// Both chats order a history alike: newest first by the time sent, and messages sent within one
// second (the server's times are to the second) in the conversation's order, their ids, whatever
// order the page lists them in.
TEST_F(ChatOrderTest, BothChatsOrderMessagesByTimeThenByTheConversationsOrder) {
    const struct {
        const char* name;
        json page;
        std::vector<std::string> newestFirst;
    } cases[] = {
        {"two sent within a second, the page oldest first",
         json::array({message(7, "好", "2026-12-13 21:07:05"), message(8, "的", "2026-12-13 21:07:05")}),
         {"的", "好"}},
        {"the same, the page newest first",
         json::array({message(8, "的", "2026-12-13 21:07:05"), message(7, "好", "2026-12-13 21:07:05")}),
         {"的", "好"}},
        {"three of one second among others",
         json::array({message(3, "早", "2026-12-13 08:00:00"), message(4, "一", "2026-12-13 21:07:05"),
                      message(6, "三", "2026-12-13 21:07:05"), message(5, "二", "2026-12-13 21:07:05"),
                      message(9, "晚", "2026-12-13 21:30:00")}),
         {"晚", "三", "二", "一", "早"}},
        {"a message without a time counts as sent now",
         json::array({message(2, "无时间", std::nullopt), message(10, "刚才", "2026-12-13 21:59:00")}),
         {"无时间", "刚才"}},
    };
    for (const auto& c : cases) {
        for (const ChatOpened way : {ChatOpened::fromTheList, ChatOpened::fromAPerson}) {
            SCOPED_TRACE(std::string(c.name) +
                         (way == ChatOpened::fromTheList ? ", from the list" : ", from a person"));
            backend().clearRequests();
            EXPECT_EQ(shownOrder(way, c.page), c.newestFirst);
        }
    }
}
