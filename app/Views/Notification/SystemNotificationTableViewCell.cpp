/*
 * Draws one notification as a card in a transparent table cell. The constructor creates the
 * subviews and lays them out once; configure then only swaps their contents and may run many times
 * as the table reuses the cell. Title, content and time form a vertical chain from the card's top
 * to its bottom, and that chain gives the row its height.
 */
#include "Views/Notification/SystemNotificationTableViewCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/MessageModels.h"
#include "Utils/DateHelpers.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Notifications {

SystemNotificationTableViewCell::SystemNotificationTableViewCell(ui::TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      unreadDot(std::make_shared<ui::View>()) {
    // Done here and not in configure, so that a reused cell does not gain a second set of subviews
    // and constraints.
    setupUI();
}

SystemNotificationTableViewCell::~SystemNotificationTableViewCell() = default;

void SystemNotificationTableViewCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    contentView().addSubview(containerGlassView);
    // An inset of 8 on each side leaves 16 points between the cards of neighbouring rows.
    containerGlassView->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.edges.equalToSuperview().inset(8); });

    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconImageView->setTintColor(AppColors::cyberCyan());
    containerGlassView->addSubview(iconImageView);
    iconImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.size.equalTo(core::Size{32, 32});
        make.leading.equalToSuperview().offset(16);
        // Centred on the card, the icon follows the height the text gives and does not set it.
        make.centerY.equalToSuperview();
    });

    unreadDot->setBackgroundColor(AppColors::danger());
    // Half of the 8-point side, which makes the square a circle.
    unreadDot->layer().setCornerRadius(4);
    unreadDot->setAccessibilityIdentifier("notifications.unreadDot");
    // Added before the title, whose trailing edge is constrained to the dot: both must share a
    // parent by then.
    containerGlassView->addSubview(unreadDot);
    unreadDot->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.size.equalTo(core::Size{8, 8});
        make.top.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });

    titleLabel->setFont(AppFonts::subtitle());
    titleLabel->setTextColor(AppColors::textPrimary());
    containerGlassView->addSubview(titleLabel);
    titleLabel->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        // The text column starts 60 points from the card's edge: 16 of margin, 32 of icon and 12
        // of gap.
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        // The title ends 32 points before the card's edge (16 + 8 + 8). A hidden dot keeps its
        // constraints, so the title has the same width whether read or unread.
        make.trailing.equalTo(unreadDot->snp().leading).offset(-8);
    });

    contentLabel->setFont(AppFonts::body());
    contentLabel->setTextColor(AppColors::textSecondary());
    contentLabel->setNumberOfLines(2);
    containerGlassView->addSubview(contentLabel);
    contentLabel->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(6);
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        make.trailing.equalToSuperview().offset(-16);
    });

    timeLabel->setFont(AppFonts::caption());
    timeLabel->setTextColor(AppColors::textTertiary());
    containerGlassView->addSubview(timeLabel);
    timeLabel->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.top.equalTo(contentLabel->snp().bottom).offset(6);
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        // Closes the vertical chain: 12 + title + 6 + content + 6 + time + 12. Without this bottom
        // constraint the table could not work out an automatic row height.
        make.bottom.equalToSuperview().offset(-12);
    });
}

// Sets each changing part on every call, the missing ones to an empty string, so that nothing of
// the row shown before stays in a reused cell.
void SystemNotificationTableViewCell::configure(const NotificationItem& notification, const std::string& iconName) {
    titleLabel->setText(notification.title.value_or(""));
    contentLabel->setText(notification.content.value_or(""));
    unreadDot->setHidden(notification.isRead);
    iconImageView->setImage(ui::Image::systemName(iconName));
    // A notification without a time shows none, rather than passing for one sent now.
    timeLabel->setText(notification.createdAt ? messageTimeText(*notification.createdAt) : std::string());
}

} // namespace Notifications
