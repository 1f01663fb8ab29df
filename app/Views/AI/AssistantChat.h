#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/drawing/Color.h"

namespace ui {
class Button;
class Label;
class TableView;
class TableViewCell;
class TextView;
class View;
class ViewController;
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
// A new default-style row showing `content` on as many lines as it needs; a question whose answer
// could not be had (`failed`) says so in red below it.
std::shared_ptr<ui::TableViewCell> makeMessageRow(const std::string& reuseIdentifier, const std::string& content,
                                                  bool fromUser, bool failed = false);
// What a question whose answer could not be had shows below it, and its colour: a red that reads
// as small text in both appearances (the system red is a fill shade).
inline constexpr const char* failedMark = "发送失败";
ui::Color failedMarkColor();
// The colour of the "AI" that names an answer's sender: the system orange where it reads (on the
// dark background), a deeper one on the light, where the system's is too faint for small text.
ui::Color answerMarkColor();
// The words an empty conversation shows in its middle, saying how to begin; set as the table's
// background, and hidden once there are rows.
std::shared_ptr<ui::Label> makeConversationHint(const std::string& text);
// The chat's page: `header` over the conversation over the input row (the input beside the send
// button, 40 points high), 8 points apart, 16 inside the safe area; the column's foot rises above
// the keyboard.
void layOutConversation(ui::ViewController& screen, const std::shared_ptr<ui::View>& header,
                        const std::shared_ptr<ui::TableView>& tableView, const std::shared_ptr<ui::TextView>& input,
                        const std::shared_ptr<ui::Button>& sendButton);
// Scrolls, animated, so that the last of `count` rows sits at the bottom; nothing with no rows.
void scrollToBottom(ui::TableView& tableView, std::size_t count);

} // namespace AssistantChat
