#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Models/MessageModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;

namespace ui {
class Button;
class TextField;
} // namespace ui

// The chat of one conversation, known by its id, titled with the partner's name: the latest fifty
// messages as bubbles, the newest at the bottom next to the input bar (the list is drawn flipped,
// so row 0 sits at the bottom and the list grows upwards), the user's own on the right. A typed
// message is shown once the back end has stored it, and stays whatever was read before it (a read
// it overtook is read again after it). Shown again, the chat is read again quietly; messages that
// could not be had say why with a retry in the list's place. The input bar rises with the keyboard.
class ChatViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double inputBarHeight = 60;
    static constexpr double keyboardAnimationDuration = 0.3;

    ChatViewController(int64_t conversationId, std::string partnerName);
    ~ChatViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupTableView();
    void setupInputBar();
    void setupKeyboardNotifications();
    void loadMessages();
    void sendMessage();

    int64_t conversationId;
    std::string partnerName;
    // Newest first: row 0 is drawn at the bottom.
    std::vector<MessageItem> messages;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::View> inputContainer;
    std::shared_ptr<ui::View> inputFieldBackground;
    std::shared_ptr<ui::TextField> inputTextField;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ErrorView> errorView;
    bool isSending = false;
    // A read of the messages has answered: the list shows the conversation.
    bool messagesShown = false;
    LoadBinding load;
};
