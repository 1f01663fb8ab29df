/*
 * Turns stored messages into the partner chat's own form, with defaults for absent fields, and
 * hands out placeholder ids from one process-wide counter.
 */
#include "Views/Messages/ChatMessage.h"

#include <atomic>

#include "Models/MessageModels.h"

namespace ChatDetail {

std::optional<ChatMessageType> chatMessageType(const std::string& value) {
    if (value == "text") return ChatMessageType::text;
    if (value == "image") return ChatMessageType::image;
    if (value == "voice") return ChatMessageType::voice;
    return std::nullopt;
}

ChatMessage convertToChatMessage(const MessageItem& item, int64_t partnerId, int64_t currentUserId) {
    ChatMessage message;
    message.id = item.id;
    message.senderId = item.senderId.value_or(0);
    message.receiverId = partnerId;
    message.content = item.content.value_or("");
    message.type = chatMessageType(item.msgType.value_or("text")).value_or(ChatMessageType::text);
    // A message without a sender is never the user's own, even if currentUserId equals the
    // fallback sender 0.
    message.isFromMe = item.senderId && *item.senderId == currentUserId;
    message.createdAt = item.createdAt;
    return message;
}

int64_t nextTemporaryId() {
    static std::atomic<int64_t> last{0};
    // The atomic decrement is one step, so concurrent callers get different ids: first -1, then
    // -2.
    return --last;
}

} // namespace ChatDetail
