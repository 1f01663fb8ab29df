/*
 * Builds a message bubble once and refills it for each message the cell shows. The constructor
 * sets what no message changes: fonts, corner radius and the view tree. configure() supplies the
 * text, the colours and all the constraints, so a cell has no bubble layout until it has run. The
 * unbroken chain of top and bottom pins, from the content view through the bubble to the two
 * labels, gives the row its height.
 */
#include "Views/Messages/ChatMessageBubbleCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/MessageModels.h"
#include "Utils/DateHelpers.h"
#include "Views/Messages/SignedInUser.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Chat {

ChatMessageBubbleCell::ChatMessageBubbleCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      bubbleView(std::make_shared<ui::View>()),
      messageLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

ChatMessageBubbleCell::~ChatMessageBubbleCell() = default;

void ChatMessageBubbleCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);

    bubbleView->layer().setCornerRadius(16);
    messageLabel->setFont(AppFonts::body());
    // Zero lifts the line limit, so a long message wraps and the bubble grows downwards.
    messageLabel->setNumberOfLines(0);
    timeLabel->setFont(AppFonts::caption());
    timeLabel->setTextColor(AppColors::textTertiary());

    contentView().addSubview(bubbleView);
    bubbleView->addSubview(messageLabel);
    bubbleView->addSubview(timeLabel);
}

void ChatMessageBubbleCell::configure(const MessageItem& message) {
    messageLabel->setText(message.content.value_or(""));
    // A message without a sender falls to the partner's side.
    isSentByCurrentUser = message.senderId && *message.senderId == signedInUserId();

    if (isSentByCurrentUser) {
        bubbleView->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
        messageLabel->setTextColor(AppColors::cyberCyan());
    } else {
        bubbleView->setBackgroundColor(AppColors::darkSurface());
        messageLabel->setTextColor(AppColors::textPrimary());
    }
    // Made anew for every message: one cell serves both sides.
    const bool own = isSentByCurrentUser;
    bubbleView->snp().remakeConstraints([own](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(8);
        make.bottom.equalToSuperview().offset(-8);
        // At most three quarters of the row: on a content view 400 wide the bubble stops at 300
        // and the text wraps.
        make.width.lessThanOrEqualToSuperview().multipliedBy(0.75);
        // One edge is pinned and the other only bounded, so a short message gives a narrow bubble
        // on its own side.
        if (own) {
            make.trailing.equalToSuperview().offset(-16);
            make.leading.greaterThanOrEqualToSuperview().offset(16);
        } else {
            make.leading.equalToSuperview().offset(16);
            make.trailing.lessThanOrEqualToSuperview().offset(-16);
        }
    });
    messageLabel->snp().remakeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
    timeLabel->snp().remakeConstraints([this](ui::ConstraintMaker& make) {
        make.top.equalTo(messageLabel->snp().bottom).offset(4);
        make.leading.equalToSuperview().offset(16);
        // A time wider than a short message widens the bubble instead of spilling out of it.
        make.trailing.lessThanOrEqualToSuperview().offset(-16);
        // This pin closes the vertical chain: 12 above the text, 4 between text and time, 8 below
        // the time.
        make.bottom.equalToSuperview().offset(-8);
    });

    // A missing time clears the label, since a reused cell would otherwise keep the time of its
    // earlier message.
    timeLabel->setText(message.createdAt ? messageTimeText(*message.createdAt) : "");
}

} // namespace Chat
