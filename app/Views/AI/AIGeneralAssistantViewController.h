#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/UUID.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class Button;
class StackView;
class TextView;
} // namespace ui

namespace AIGeneralAssistant {

// One line of the conversation; only `content` is shown or sent, `role` decides its look.
struct AssistantMessage {
    core::UUID id;
    std::string role;
    std::string content;
    core::Date timestamp;
    // A question whose answer could not be had: the row says so.
    bool failed = false;
};

} // namespace AIGeneralAssistant

// "AI 助手", the all-purpose assistant: it greets on opening; each message goes to the back end
// alone (none of the earlier conversation) and its answer is added when it arrives. Four quick
// actions (weather, a reminder, a translation, a poem) send their prompt at once and leave what the
// user is typing in the input. Sends do not wait for each other; a failure shows the error toast
// and marks the question as not sent.
class AIGeneralAssistantViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    static constexpr const char* cellIdentifier = "AssistantCell";

    AIGeneralAssistantViewController();
    ~AIGeneralAssistantViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void quickActionTapped(ui::Button& button);
    // Sends what the input holds and empties it.
    void sendMessage();
    void send(const std::string& text);
    // Adds a row and gives its id.
    core::UUID appendMessage(const std::string& role, const std::string& content);
    void markFailed(const core::UUID& question);
    void scrollToBottom();

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::StackView> quickActionStack;
    std::vector<AIGeneralAssistant::AssistantMessage> messages;
    // Title and system symbol of each quick action, left to right.
    std::vector<std::pair<std::string, std::string>> quickActions;
};
