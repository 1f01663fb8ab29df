/*
 * Converts chat messages, conversations, notifications and announcements between JSON objects and
 * records. The readers nest: a conversation reads its last message with the message reader, which
 * reads the sender with the user reader, and the writers follow the same chain. Two policies for
 * gaps are used: messages, conversations and list notifications keep a missing field as absent,
 * whereas announcements and feed notifications mostly replace it with a default. After writing,
 * such a default looks the same as a received value.
 */
#include "Models/MessageModels.h"

#include <utility>

// A message holding only its id can be read, so code using it has to check the other fields, the
// text included.
Decoded<MessageItem> readMessageItem(JsonObjectReader& r) {
    MessageItem message;
    r.required("id", message.id);
    r.optional("conversation_id", message.conversationId);
    r.optional("sender_id", message.senderId);
    r.optional("content", message.content);
    r.optional("msg_type", message.msgType);
    r.optional("created_at", message.createdAt);
    // The profile is a nested object, read by the user model's own reader; "sender_avatar" below
    // is a separate top-level key and is not merged into it.
    r.optional("sender", message.sender, readUserItem);
    r.optional("sender_avatar", message.senderAvatar);
    return r.finish(std::move(message));
}

// A message read without some field is written without that key, so the gap survives a round trip.
void writeMessageItem(JsonObjectWriter& w, const MessageItem& message) {
    w.always("id", message.id);
    w.whenPresent("conversation_id", message.conversationId);
    w.whenPresent("sender_id", message.senderId);
    w.whenPresent("content", message.content);
    w.whenPresent("msg_type", message.msgType);
    w.whenPresent("created_at", message.createdAt);
    w.whenPresent("sender", message.sender, writeUserItem);
    w.whenPresent("sender_avatar", message.senderAvatar);
}

// The partner's details are flat fields of the conversation, not a nested user as in a message.
Decoded<ConversationItem> readConversationItem(JsonObjectReader& r) {
    ConversationItem conversation;
    r.required("id", conversation.id);
    r.optional("type", conversation.type);
    // Goes through readMessageItem, so a field added to messages there also reaches the
    // conversation's last message.
    r.optional("last_message", conversation.lastMessage, readMessageItem);
    // A missing count stays absent instead of becoming 0; the caller decides how to show it.
    r.optional("unread_count", conversation.unreadCount);
    r.optional("partner_id", conversation.partnerId);
    r.optional("partner_name", conversation.partnerName);
    r.optional("partner_avatar", conversation.partnerAvatar);
    return r.finish(std::move(conversation));
}

void writeConversationItem(JsonObjectWriter& w, const ConversationItem& conversation) {
    w.always("id", conversation.id);
    w.whenPresent("type", conversation.type);
    // Must use the message writer, the counterpart of the reader above, or the nested keys would
    // no longer agree.
    w.whenPresent("last_message", conversation.lastMessage, writeMessageItem);
    w.whenPresent("unread_count", conversation.unreadCount);
    w.whenPresent("partner_id", conversation.partnerId);
    w.whenPresent("partner_name", conversation.partnerName);
    w.whenPresent("partner_avatar", conversation.partnerAvatar);
}

// The type and title get no fallback here, unlike in readMessageNotificationItem, where they
// default to "system" and empty text.
Decoded<NotificationItem> readNotificationItem(JsonObjectReader& r) {
    NotificationItem notification;
    r.required("id", notification.id);
    r.optional("type", notification.type);
    r.optional("title", notification.title);
    r.optional("content", notification.content);
    // The only field here with a fallback, because isRead is a plain bool and has no absent state.
    r.strictFlag("is_read", notification.isRead, false);
    r.optional("related_id", notification.relatedId);
    r.optional("created_at", notification.createdAt);
    return r.finish(std::move(notification));
}

void writeNotificationItem(JsonObjectWriter& w, const NotificationItem& notification) {
    w.always("id", notification.id);
    w.whenPresent("type", notification.type);
    w.whenPresent("title", notification.title);
    w.whenPresent("content", notification.content);
    // Written even if the reply had no such key: a notification holding only its id goes out as
    // the id and "is_read" false.
    w.always("is_read", notification.isRead);
    w.whenPresent("related_id", notification.relatedId);
    w.whenPresent("created_at", notification.createdAt);
}

// Defaults are passed for the fields after the id, so the record needs no optionals and a screen
// can use it without checks.
Decoded<AnnouncementItem> readAnnouncementItem(JsonObjectReader& r) {
    AnnouncementItem announcement;
    r.required("id", announcement.id);
    r.defaulted("title", announcement.title, "");
    r.defaulted("content", announcement.content, "");
    // This fallback exists only in the reader; an AnnouncementItem built in code starts with an
    // empty type.
    r.defaulted("type", announcement.type, "system");
    r.defaulted("priority", announcement.priority, 0);
    r.strictFlag("is_pinned", announcement.isPinned, false);
    // The clock is read on each call, even if the reply has a date. Undated announcements
    // therefore get the time of their own reading, and reading the same reply again gives a later
    // date.
    r.defaulted("created_at", announcement.createdAt, core::Date::now());
    return r.finish(std::move(announcement));
}

// All keys are written, so an announcement read from only an id comes out complete, with its
// reading time as "created_at".
void writeAnnouncementItem(JsonObjectWriter& w, const AnnouncementItem& announcement) {
    w.always("id", announcement.id);
    w.always("title", announcement.title);
    w.always("content", announcement.content);
    w.always("type", announcement.type);
    w.always("priority", announcement.priority);
    w.always("is_pinned", announcement.isPinned);
    w.always("created_at", announcement.createdAt);
}

// Close to NotificationItem in its keys but not interchangeable: it has no "related_id", and its
// type, title and date are filled in.
Decoded<MessageNotificationItem> readMessageNotificationItem(JsonObjectReader& r) {
    MessageNotificationItem notification;
    r.required("id", notification.id);
    r.defaulted("type", notification.type, "system");
    r.defaulted("title", notification.title, "");
    // The content alone stays optional, so a missing body can be told from an empty one, which the
    // title does not allow.
    r.optional("content", notification.content);
    r.strictFlag("is_read", notification.isRead, false);
    r.defaulted("created_at", notification.createdAt, core::Date::now());
    return r.finish(std::move(notification));
}

// Only the content key can be missing from the output.
void writeMessageNotificationItem(JsonObjectWriter& w, const MessageNotificationItem& notification) {
    w.always("id", notification.id);
    w.always("type", notification.type);
    w.always("title", notification.title);
    w.whenPresent("content", notification.content);
    w.always("is_read", notification.isRead);
    w.always("created_at", notification.createdAt);
}
