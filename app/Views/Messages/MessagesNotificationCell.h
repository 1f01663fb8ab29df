#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct NotificationItem;

namespace ui {
class Label;
}

namespace Messages {

// A notification of the Messages tab: a blue dot while unread, the title over up to two lines of
// content. The time line stays empty.
class MessagesNotificationCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "MessagesNotificationCell";

    MessagesNotificationCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~MessagesNotificationCell() override;

    void configure(const NotificationItem& notification);

private:
    void setupUI();

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::View> unreadIndicator;
};

} // namespace Messages
