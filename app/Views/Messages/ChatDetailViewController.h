#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Messages/ChatMessage.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ChatDetail {
class ChatInputBar;
}

// A one-to-one chat opened for another user: it finds (or has the back end create) the
// conversation with them, shows its latest fifty messages newest at the bottom, and sends at once
// on screen, replacing the message with the stored copy or taking it back when the send fails.
// The ellipsis offers the user's page and the report form.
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
    void sendMessage(const std::string& text);
    void moreTapped();
    // The signed-in user of the session store; 0 when there is none.
    int64_t currentUserId() const;

    int64_t userId;
    std::string username;
    // Unknown until the conversation request succeeds.
    std::optional<int64_t> conversationId;
    bool isAskingForConversation = false;
    // Newest first: row 0 is drawn at the bottom.
    std::vector<ChatDetail::ChatMessage> messages;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ChatDetail::ChatInputBar> inputBar;
};
