#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct Comment;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace CommentDetail {

// A reply (a comment with a parent) as a smaller, indented, translucent card: avatar, name in the
// accent colour, the whole text and how long ago.
class CommentReplyCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "CommentReplyCell";

    CommentReplyCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~CommentReplyCell() override;

    void configure(const Comment& comment);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> timeLabel;
};

} // namespace CommentDetail
