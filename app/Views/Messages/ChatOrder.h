#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/Date.h"

namespace Chat {

// The order both chats keep their messages in, newest first (their lists are drawn upside down,
// the newest at the bottom): by the time each was sent, and among messages of one time (the server
// writes times to the second) by the conversation's own order, the message's id, so that two sent
// within a second read in the order they were sent. A message without a time counts as sent `now`.
template <class Message>
void sortNewestFirst(std::vector<Message>& messages, core::Date now) {
    std::ranges::sort(messages, [now](const Message& a, const Message& b) {
        const core::Date sentA = a.createdAt.value_or(now);
        const core::Date sentB = b.createdAt.value_or(now);
        if (sentA != sentB) return sentA > sentB;
        return a.id > b.id;
    });
}

} // namespace Chat
