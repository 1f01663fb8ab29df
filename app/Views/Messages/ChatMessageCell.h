#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Label;
}

namespace ChatDetail {

struct ChatMessage;

// A partner-chat message as a bubble: the user's own on the right in the primary colour, the
// partner's on the left on the surface colour.
class ChatMessageCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ChatMessageCell";

    ChatMessageCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ChatMessageCell() override;

    void configure(const ChatMessage& message);

private:
    std::shared_ptr<ui::View> bubbleView;
    std::shared_ptr<ui::Label> messageLabel;
};

} // namespace ChatDetail
