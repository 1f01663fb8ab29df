#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Date.h"

struct MessageItem;

namespace ChatDetail {

enum class ChatMessageType { text, image, voice };

// "text", "image" or "voice", matched exactly; any other text is no kind.
std::optional<ChatMessageType> chatMessageType(const std::string& value);

// One message as the partner chat holds and shows it.
struct ChatMessage {
    // The server's id; negative for a message still on its way (see nextTemporaryId).
    int64_t id = 0;
    int64_t senderId = 0;
    int64_t receiverId = 0;
    std::string content;
    ChatMessageType type = ChatMessageType::text;
    bool isFromMe = false;
    std::optional<core::Date> createdAt;
};

// A stored message as seen by `currentUserId`, sent to or by `partnerId`. Kinds other than the
// three, and a missing kind, read as text.
ChatMessage convertToChatMessage(const MessageItem& item, int64_t partnerId, int64_t currentUserId);

// Ids for messages shown before the server has stored them: below zero, each new one lower, so
// none equals another or any id the server gives out.
int64_t nextTemporaryId();

} // namespace ChatDetail
