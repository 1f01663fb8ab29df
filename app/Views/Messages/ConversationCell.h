#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct ConversationItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Messages {

// A conversation of the Messages tab: a grey avatar circle, the partner's name over the last
// message, and on the right the time of that message over a red unread badge.
class ConversationCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ConversationCell";

    ConversationCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ConversationCell() override;

    void configure(const ConversationItem& conversation);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> badgeLabel;
};

} // namespace Messages
