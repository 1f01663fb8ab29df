#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct Comment;

namespace ui {
class Button;
class ImageView;
class Label;
class StackView;
} // namespace ui

namespace CommentDetail {

// A top-level comment as a rounded card: avatar, name, how long ago, the whole text and a row with
// a like count and a reply label. The buttons are for show: they do nothing.
class CommentCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "CommentCell";

    CommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~CommentCell() override;

    void configure(const Comment& comment);

    // The comment's user name as it stands (an empty one too), else the user's nickname, else "用户".
    static std::string displayName(const Comment& comment);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::StackView> actionStack;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> replyButton;
};

} // namespace CommentDetail
