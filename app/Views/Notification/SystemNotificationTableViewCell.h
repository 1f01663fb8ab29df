#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class LiquidGlassView;
struct NotificationItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Notifications {

// A notification as a glass card: its type's icon, the title, up to two lines of content, the
// time, and a red dot while it is unread.
class SystemNotificationTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "NotificationCell";

    SystemNotificationTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~SystemNotificationTableViewCell() override;

    void configure(const NotificationItem& notification, const std::string& iconName);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> containerGlassView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::View> unreadDot;
};

} // namespace Notifications
