#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace ui {
class Button;
class TableView;
class TableViewCell;
class TextView;
} // namespace ui

// What the companion and the general assistant chats share: the message input, the round send
// button and the plain rows of the conversation (the user's right-aligned in blue, every other
// left-aligned in the label colour, no bubbles).
namespace AssistantChat {

// A grey, rounded text view of 16 pt, inset 8 above and below and 12 at the sides, not scrolling.
std::shared_ptr<ui::TextView> makeMessageInput();
// The "paperplane.fill" button: white on blue, corner radius 20.
std::shared_ptr<ui::Button> makeSendButton();
// A plain table without separator lines.
void styleConversation(ui::TableView& tableView);
// A new default-style row showing `content` on as many lines as it needs.
std::shared_ptr<ui::TableViewCell> makeMessageRow(const std::string& reuseIdentifier, const std::string& content,
                                                  bool fromUser);
// Scrolls, animated, so that the last of `count` rows sits at the bottom; nothing with no rows.
void scrollToBottom(ui::TableView& tableView, std::size_t count);

} // namespace AssistantChat
