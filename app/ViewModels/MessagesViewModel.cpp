/*
 * Loads the conversations and the notifications and keeps, for each list, what its last counted
 * reply brought. Both loads take a ticket as they start, check it when the reply comes and pass
 * the result to storeList, which updates the list, its counter and its answer before it reports.
 */
#include "ViewModels/MessagesViewModel.h"

#include <algorithm>
#include <utility>

#include "Services/Endpoints/CommunityEndpoints.h"
#include "Services/Endpoints/EngagementEndpoints.h"

MessagesViewModel::MessagesViewModel() = default;

MessagesViewModel::~MessagesViewModel() = default;

// One body serves both lists through pointers to members, so `list`, `replies` and `answer` must
// all belong to the same list.
template <class Item>
void MessagesViewModel::storeList(std::vector<Item> MessagesViewModel::*list, int MessagesViewModel::*replies,
                                  ListAnswer MessagesViewModel::*answer, Result<std::vector<Item>> result) {
    setLoading(false);
    (this->*answer).answered = true;
    if (!result) {
        (this->*answer).failure = result.error();
        handleError(result.error());
        return;
    }
    (this->*answer).failure.reset();
    this->*list = std::move(*result);
    // Raised only on success and before the callback is asked for, so comparing it with an earlier
    // value shows which list came in.
    ++(this->*replies);
    notifySuccess();
}

void MessagesViewModel::loadConversations() {
    setLoading(true);
    NetworkService::getConversations(whileAlive<MessagesViewModel>(
        [ticket = conversationLoad.begin()](MessagesViewModel& self, Result<std::vector<ConversationItem>> result) {
            // A superseded reply leaves here before storeList, so it neither ends the loading
            // report nor touches the answer of the load that replaced it.
            if (!self.conversationLoad.accept(ticket)) return;
            self.storeList(&MessagesViewModel::conversations, &MessagesViewModel::conversationReplies,
                           &MessagesViewModel::conversationsAnswer, std::move(result));
        }));
}

void MessagesViewModel::loadNotifications() {
    setLoading(true);
    NetworkService::getNotifications(
        1, 50, std::nullopt,
        whileAlive<MessagesViewModel>(
            [ticket = notificationLoad.begin()](MessagesViewModel& self, Result<std::vector<NotificationItem>> result) {
                if (!self.notificationLoad.accept(ticket)) return;
                self.storeList(&MessagesViewModel::notifications, &MessagesViewModel::notificationReplies,
                               &MessagesViewModel::notificationsAnswer, std::move(result));
            }));
}

void MessagesViewModel::markAsRead(int64_t notificationId) {
    const auto found =
        std::find_if(notifications.begin(), notifications.end(),
                     [notificationId](const NotificationItem& item) { return item.id == notificationId; });
    if (found != notifications.end()) found->isRead = true;
}
