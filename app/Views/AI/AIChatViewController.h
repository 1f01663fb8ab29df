#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;

namespace ui {
class Button;
class Label;
} // namespace ui

// "AI 助手" of customer service: the screen opens a customer-service session as it loads, and each
// question typed goes to that session; its answer is added below. One question at a time: sending
// while an answer is awaited does nothing and keeps the text. Without a session the text stays in
// the field, "客服会话创建中，请稍后重试" shows, and a creation that had failed is started again.
// A creation that failed says why in the conversation's place, with a retry; a question that
// failed shows the error toast and is marked so. Before the first row the conversation says how to
// begin.
class AIChatViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::TextFieldDelegate {
public:
    static constexpr const char* cellIdentifier = "ChatCell";

    // One line of the conversation; only `content` is shown or sent, `role` names the sender.
    struct ChatMessage {
        // Milliseconds since 1970 when the message was made.
        int64_t id = 0;
        std::string role;
        std::string content;
        // The same moment as ISO 8601 text in UTC.
        std::string createdAt;
        // A question whose answer could not be had: the row says so.
        bool failed = false;
    };

    AIChatViewController();
    ~AIChatViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool shouldReturn(ui::TextField& field) override;

private:
    void setupViews();
    void loadHistory();
    void sendMessage();
    void appendMessage(const std::string& role, const std::string& content);
    void scrollToBottom();

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::TextField> inputTextField;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::Label> emptyHint;
    // In the conversation's place while no session could be started.
    std::shared_ptr<ErrorView> errorView;
    std::vector<ChatMessage> messages;
    bool isAIResponding = false;
    std::optional<int64_t> sessionId;
    // The session's creation is on its way; when it is not and there is no session, it failed.
    bool isCreatingSession = false;
    // The session's start: its failure page, and the latest start answering.
    LoadBinding load;
};
