#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Models/MessageModels.h"
#include "Services/Network/NetworkError.h"
#include "Services/Network/Result.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/BaseViewModel.h"

// The Messages tab's two lists: the user's conversations and notifications. Each load reports
// onLoading(true), then onLoading(false) with the reply, then onSuccess (the list replaced whole)
// or onError (the list kept as it was). A load of a list supersedes the one of that list still
// out: the reply of the earlier one is dropped, so an older list never replaces a newer one.
class MessagesViewModel : public BaseViewModel {
public:
    MessagesViewModel();
    ~MessagesViewModel() override;

    std::vector<ConversationItem> conversations;
    std::vector<NotificationItem> notifications;
    // How many replies have replaced each list, so that the one success callback of both loads
    // can tell which list came in.
    int conversationReplies = 0;
    int notificationReplies = 0;
    // What the last load of a list that counted brought: nothing yet, its rows, or a failure. A
    // screen that shows one list at a time tells by it what that list's place shows, whichever
    // list's load answered last.
    struct ListAnswer {
        bool answered = false;
        std::optional<NetworkError> failure;
    };
    ListAnswer conversationsAnswer;
    ListAnswer notificationsAnswer;

    void loadConversations();
    // The first 50 notifications, of every type.
    void loadNotifications();
    // Marks the first notification with this id read on this copy only: nothing is sent and
    // nothing reported. An id no notification has changes nothing.
    void markAsRead(int64_t notificationId);

private:
    template <class Item>
    void storeList(std::vector<Item> MessagesViewModel::*list, int MessagesViewModel::*replies,
                   ListAnswer MessagesViewModel::*answer, Result<std::vector<Item>> result);

    LoadTicket conversationLoad;
    LoadTicket notificationLoad;
};
