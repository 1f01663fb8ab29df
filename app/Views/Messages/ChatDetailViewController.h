#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/MessageModels.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Messages/ChatMessage.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;

namespace ChatDetail {
class ChatInputBar;
}

// A one-to-one chat opened for another user: it finds (or has the back end create) the
// conversation with them, shows its latest fifty messages newest at the bottom, and sends at once
// on screen, replacing the message with the stored copy or taking it back when the send fails.
// A message sent stays whatever history comes after it, and a history read that a send overtook
// is read again after it; shown again, the conversation is read again quietly. A conversation or
// history that could not be had says why with a retry in the list's place. The ellipsis offers
// the user's page and the report form.
class ChatDetailViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr double inputBarHeight = 60;
    static constexpr double keyboardAnimationDuration = 0.25;

    ChatDetailViewController(int64_t userId, std::string username);
    ~ChatDetailViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupNavigationBar();
    void setupTableView();
    void setupInputBar();
    void setupKeyboardObservers();
    void createOrGetConversation();
    void loadData();
    // The conversation when it is not known yet, else its messages.
    void reload();
    // The history as read, with the messages still on their way on top.
    void showHistory(const std::vector<MessageItem>& items);
    void sendMessage(const std::string& text);
    void moreTapped();
    // The signed-in user of the session store; 0 when there is none.
    int64_t currentUserId() const;

    int64_t userId;
    std::string username;
    // Unknown until the conversation request succeeds.
    std::optional<int64_t> conversationId;
    // Newest first: row 0 is drawn at the bottom.
    std::vector<ChatDetail::ChatMessage> messages;
    // A history read has answered: the list shows the conversation.
    bool historyShown = false;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ChatDetail::ChatInputBar> inputBar;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
