#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/UUID.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class Button;
class Label;
class SegmentedControl;
class TextView;
} // namespace ui

namespace AIChatBot {

// One line of the conversation; only `content` is shown or sent, `role` decides its look.
struct ChatBotMessage {
    core::UUID id;
    std::string role;
    std::string content;
    core::Date timestamp;
    // A question whose answer could not be had: the row says so.
    bool failed = false;
};

} // namespace AIChatBot

// "AI 聊天": a chat with one of three companions (customer service, game expert, writer). Each
// companion chosen begins a conversation of its own: its first send opens a companion session for
// that companion, and every later message of the conversation goes to that session (messages sent
// while it is being opened wait for it). Picking another companion empties the conversation, greets
// in the new name and lets go of the session; whatever the earlier conversation still had on its
// way is dropped when it comes. A failed creation is tried again at the next send; failures show
// the error toast and mark the question as not sent. Sends do not wait for each other's answers:
// each answer is added when it arrives. Before the first row a hint says how to begin.
class AIChatBotViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr const char* cellIdentifier = "ChatBotCell";

    AIChatBotViewController();
    ~AIChatBotViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void characterChanged();
    void sendMessage();
    // A question waiting for its conversation's session.
    struct WaitingMessage {
        std::string text;
        core::UUID question;
    };
    void openSession(const std::string& companion);
    void sendCompanionMessage(const std::string& text, int64_t session, const core::UUID& question);
    // Adds a row and gives its id.
    core::UUID appendMessage(const std::string& role, const std::string& content);
    void markFailed(const core::UUID& question);
    void scrollToBottom();

    std::shared_ptr<ui::SegmentedControl> characterSegmented;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::Label> emptyHint;
    std::vector<AIChatBot::ChatBotMessage> messages;
    std::optional<int64_t> sessionId;
    // Counts the conversations begun: a reply counts only in the conversation that asked.
    uint64_t conversation = 0;
    // The questions of this conversation sent before its session was open; while there are any, the
    // session is being opened.
    std::vector<WaitingMessage> waitingForSession;
};
