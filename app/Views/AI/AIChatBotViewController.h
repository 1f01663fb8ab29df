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

// "AI 聊天": a chat with one of three companions (customer service, game expert, writer). The
// first send opens a companion session for the companion chosen then and every later message goes
// to that session; picking another companion empties the conversation and greets in its name but
// keeps the session. A failed creation is tried again at the next send; failures show the error
// toast and mark the question as not sent. Sends do not wait for each other: each answer is added
// when it arrives. Before the first row a hint says how to begin.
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
};
