#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct MessageItem;

namespace ui {
class Label;
}

namespace Chat {

// One message of the conversation chat as a rounded bubble with its text and the time it was
// sent: the signed-in user's own on the right in cyan, the partner's on the left on the dark
// surface. A reused cell keeps only the side of the message it shows now.
class ChatMessageBubbleCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ChatMessageBubbleCell";

    ChatMessageBubbleCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ChatMessageBubbleCell() override;

    void configure(const MessageItem& message);

private:
    void setupUI();

    std::shared_ptr<ui::View> bubbleView;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Label> timeLabel;
    bool isSentByCurrentUser = false;
};

} // namespace Chat
