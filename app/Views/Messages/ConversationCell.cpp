#include "Views/Messages/ConversationCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Constants/EmptyStateStrings.h"
#include "Models/MessageModels.h"
#include "Utils/DateHelpers.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"

namespace Messages {

namespace {

std::shared_ptr<ui::StackView> makeStack(std::vector<std::shared_ptr<ui::View>> views, ui::LayoutAxis axis,
                                         double spacing) {
    auto stack = std::make_shared<ui::StackView>(views);
    stack->setAxis(axis);
    stack->setSpacing(spacing);
    return stack;
}

} // namespace

ConversationCell::ConversationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      messageLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      badgeLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

ConversationCell::~ConversationCell() = default;

void ConversationCell::setupUI() {
    avatarImageView->setBackgroundColor(ui::Color::systemGray5());
    avatarImageView->layer().setCornerRadius(24);
    avatarImageView->setClipsToBounds(true);
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    nameLabel->setFont(AppFonts::subtitle());
    nameLabel->setTextColor(ui::Color::label());
    messageLabel->setFont(AppFonts::body());
    messageLabel->setTextColor(ui::Color::secondaryLabel());
    messageLabel->setNumberOfLines(1);
    timeLabel->setFont(AppFonts::caption());
    timeLabel->setTextColor(ui::Color::tertiaryLabel());
    badgeLabel->setFont(AppFonts::caption());
    badgeLabel->setTextColor(ui::Color::white());
    badgeLabel->setTextAlignment(ui::TextAlignment::Center);
    badgeLabel->setBackgroundColor(AppColors::dangerDark());
    badgeLabel->layer().setCornerRadius(9);
    badgeLabel->setClipsToBounds(true);

    // A long name or message gives way, cut at its end; the time and the badge keep their width.
    for (ui::Label* label : {nameLabel.get(), messageLabel.get()})
        label->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    for (ui::Label* label : {timeLabel.get(), badgeLabel.get()})
        label->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);

    auto nameStack = makeStack({nameLabel, messageLabel}, ui::LayoutAxis::Vertical, 4);
    auto timeStack = makeStack({timeLabel, badgeLabel}, ui::LayoutAxis::Vertical, 4);
    timeStack->setAlignment(ui::StackView::Alignment::Trailing);
    auto rowStack = makeStack({avatarImageView, nameStack, timeStack}, ui::LayoutAxis::Horizontal, 12);
    rowStack->setAlignment(ui::StackView::Alignment::Center);
    contentView().addSubview(rowStack);

    avatarImageView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{48, 48}); });
    // Just below required, so that the stack can fold the hidden badge away.
    badgeLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.height.equalTo(18).priority(999);
        make.width.greaterThanOrEqualTo(18).priority(999);
    });
    rowStack->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        // The row's height comes from its content: the cell's frame gives way while it is measured.
        make.bottom.equalToSuperview().offset(-12).priority(999);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
}

void ConversationCell::configure(const ConversationItem& conversation) {
    nameLabel->setText(conversation.partnerName.value_or("用户"));
    const MessageItem* last = conversation.lastMessage ? &*conversation.lastMessage : nullptr;
    // A row always says what its conversation holds: none yet, or a message without text.
    messageLabel->setText(!last                ? EmptyStateStrings::noMessages
                          : last->content && !last->content->empty() ? *last->content
                                                                     : "[消息]");

    // A conversation whose last message has no time shows none, rather than passing for one of now.
    timeLabel->setText(last && last->createdAt ? messageTimeText(*last->createdAt) : std::string());

    // Only a positive count is news; a count below zero shows no empty badge either, and one past
    // 99 reads "99+".
    const int64_t unread = conversation.unreadCount.value_or(0);
    badgeLabel->setText(unread > 99 ? "99+" : unread > 0 ? std::to_string(unread) : "");
    badgeLabel->setHidden(unread <= 0);
}

} // namespace Messages
