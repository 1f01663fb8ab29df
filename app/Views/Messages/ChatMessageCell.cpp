/*
 * Draws a partner-chat message as a bubble without a time. The text's insets are the same on both
 * sides, so the constructor fixes them once; configure() changes only the text, the colours and
 * the bubble's own constraints, and must run before the bubble has a place in the row.
 */
#include "Views/Messages/ChatMessageCell.h"

#include "Constants/AppColors.h"
#include "Views/Messages/ChatMessage.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace ChatDetail {

ChatMessageCell::ChatMessageCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      bubbleView(std::make_shared<ui::View>()),
      messageLabel(std::make_shared<ui::Label>()) {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    bubbleView->layer().setCornerRadius(16);
    bubbleView->setAccessibilityIdentifier("chatDetail.bubble");
    contentView().addSubview(bubbleView);
    messageLabel->setFont(ui::Font::systemFont(15));
    // No line limit: the label's height, and through its pins the bubble's and the row's, follows
    // the text.
    messageLabel->setNumberOfLines(0);
    bubbleView->addSubview(messageLabel);
    messageLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(10);
        make.bottom.equalToSuperview().offset(-10);
        make.leading.equalToSuperview().offset(14);
        make.trailing.equalToSuperview().offset(-14);
    });
}

ChatMessageCell::~ChatMessageCell() = default;

void ChatMessageCell::configure(const ChatMessage& message) {
    messageLabel->setText(message.content);
    const bool own = message.isFromMe;
    bubbleView->setBackgroundColor(own ? AppColors::primaryDark() : AppColors::surface());
    messageLabel->setTextColor(own ? ui::Color::white() : AppColors::textPrimary());
    // Made anew for every message: one cell serves both sides.
    bubbleView->snp().remakeConstraints([own](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(4);
        make.bottom.equalToSuperview().offset(-4);
        // With insets of 14 on each side, the text wraps once it is wider than 252.
        make.width.lessThanOrEqualTo(280);
        // Only one side is pinned, which leaves the width to the text. Remaking drops the pin of
        // the earlier message; with both in force the bubble would be stretched across the row.
        if (own) make.trailing.equalToSuperview().offset(-16);
        else make.leading.equalToSuperview().offset(16);
    });
}

} // namespace ChatDetail
