#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "Models/UserModels.h"
#include "platform/core/Date.h"

// Private messages, conversations, notifications, system announcements and the message centre's
// notification feed.

// One chat message. Only "id" is required; `sender` is the sender's profile when the reply has it.
struct MessageItem {
    int64_t id = 0;
    std::optional<int64_t> conversationId;
    std::optional<int64_t> senderId;
    std::optional<std::string> content;
    std::optional<std::string> msgType;
    std::optional<core::Date> createdAt;
    std::optional<UserItem> sender;
    std::optional<std::string> senderAvatar;
};

Decoded<MessageItem> readMessageItem(JsonObjectReader& r);
void writeMessageItem(JsonObjectWriter& w, const MessageItem& message);

// One conversation of the signed-in user with a partner, as the conversation list shows it.
struct ConversationItem {
    int64_t id = 0;
    std::optional<std::string> type;
    std::optional<MessageItem> lastMessage;
    std::optional<int64_t> unreadCount;
    std::optional<int64_t> partnerId;
    std::optional<std::string> partnerName;
    std::optional<std::string> partnerAvatar;
};

Decoded<ConversationItem> readConversationItem(JsonObjectReader& r);
void writeConversationItem(JsonObjectWriter& w, const ConversationItem& conversation);

// One entry of the user's notification list. `type` is free text ("like", "comment", "follow",
// "auth", "system"...). A read state the reply leaves out is not read; it is always written. A
// screen marks a notification read on its own copy.
struct NotificationItem {
    int64_t id = 0;
    std::optional<std::string> type;
    std::optional<std::string> title;
    std::optional<std::string> content;
    bool isRead = false;
    std::optional<int64_t> relatedId;
    std::optional<core::Date> createdAt;
};

Decoded<NotificationItem> readNotificationItem(JsonObjectReader& r);
void writeNotificationItem(JsonObjectWriter& w, const NotificationItem& notification);

// One system announcement. Every member but "id" has a default, so an object holding only "id" is
// a whole announcement: type "system", priority 0, not pinned, created at the moment of reading.
struct AnnouncementItem {
    int64_t id = 0;
    std::string title;
    std::string content;
    std::string type;
    int64_t priority = 0;
    bool isPinned = false;
    core::Date createdAt;
};

Decoded<AnnouncementItem> readAnnouncementItem(JsonObjectReader& r);
void writeAnnouncementItem(JsonObjectWriter& w, const AnnouncementItem& announcement);

// One entry of the message centre's notification feed: type defaults to "system", the title to
// empty text and the date to the moment of reading.
struct MessageNotificationItem {
    int64_t id = 0;
    std::string type;
    std::string title;
    std::optional<std::string> content;
    bool isRead = false;
    core::Date createdAt;
};

Decoded<MessageNotificationItem> readMessageNotificationItem(JsonObjectReader& r);
void writeMessageNotificationItem(JsonObjectWriter& w, const MessageNotificationItem& notification);
