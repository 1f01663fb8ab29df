/*
 * Lays out a notification row as two columns, a narrow one for the unread dot and a stack of
 * labels beside it. The constructor builds the whole tree and its constraints once; configure()
 * then only swaps texts and shows or hides the dot, so reuse never touches the layout.
 */
#include "Views/Messages/MessagesNotificationCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/MessageModels.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"

namespace Messages {

MessagesNotificationCell::MessagesNotificationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      unreadIndicator(std::make_shared<ui::View>()) {
    setupUI();
}

MessagesNotificationCell::~MessagesNotificationCell() = default;

void MessagesNotificationCell::setupUI() {
    titleLabel->setFont(AppFonts::subtitle());
    titleLabel->setTextColor(ui::Color::label());
    contentLabel->setFont(AppFonts::body());
    contentLabel->setTextColor(ui::Color::secondaryLabel());
    // Longer content is cut after two lines, which bounds the height of a row.
    contentLabel->setNumberOfLines(2);
    timeLabel->setFont(AppFonts::caption());
    timeLabel->setTextColor(ui::Color::tertiaryLabel());
    unreadIndicator->setBackgroundColor(AppColors::primary());
    unreadIndicator->layer().setCornerRadius(4);
    unreadIndicator->setAccessibilityIdentifier("messages.unreadDot");

    // The dot sits in a column of its own, so read rows keep their text where unread ones have it.
    auto dotColumn = std::make_shared<ui::View>();
    dotColumn->addSubview(unreadIndicator);
    auto textStack =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{titleLabel, contentLabel, timeLabel});
    textStack->setAxis(ui::LayoutAxis::Vertical);
    textStack->setSpacing(4);
    auto rowStack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{dotColumn, textStack});
    rowStack->setAxis(ui::LayoutAxis::Horizontal);
    rowStack->setSpacing(12);
    // Top alignment keeps the dot's column level with the title instead of centring it against the
    // taller text.
    rowStack->setAlignment(ui::StackView::Alignment::Top);
    contentView().addSubview(rowStack);

    // Made only after both columns are in the row stack: the dot is tied to the title in the other
    // column, and such a constraint needs a common ancestor.
    unreadIndicator->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.size.equalTo(core::Size{8, 8});
        // The dot covers the stretch from 6 to 14 below the title's top edge, beside its first
        // line.
        make.top.equalTo(titleLabel->snp().top).offset(6);
        // Pinned on both sides, the dot gives its column a width of 8. The text therefore starts
        // 36 from the row's leading edge: 16 margin, 8 dot, 12 spacing.
        make.leading.trailing.equalToSuperview();
        // Makes the column at least tall enough to contain the dot.
        make.bottom.lessThanOrEqualToSuperview();
    });
    rowStack->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.bottom.equalToSuperview().offset(-12);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
}

void MessagesNotificationCell::configure(const NotificationItem& notification) {
    // Missing texts are set to empty, so a reused cell does not show those of an earlier
    // notification.
    titleLabel->setText(notification.title.value_or(""));
    contentLabel->setText(notification.content.value_or(""));
    // The stack arranges the column and not the dot itself, so hiding the dot does not fold the
    // column away.
    unreadIndicator->setHidden(notification.isRead);
}

} // namespace Messages
