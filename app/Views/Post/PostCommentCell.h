#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/ui/lists/TableViewCell.h"

struct Comment;
class CyberAvatarView;

namespace ui {
class Label;
}

namespace PostDetail {

// One comment under a post: an empty avatar, the writer's name, how long ago it was written and
// up to two lines of text. The same row, emptied, tells that the post has no comments yet. Its
// height comes from the list.
class PostCommentCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostCommentCell";
    static constexpr const char* emptyText = "暂无评论，快来抢沙发吧";

    PostCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~PostCommentCell() override;

    void configure(const Comment& comment);
    // The placeholder row of a post without comments.
    void configureEmpty();

    // The user's nickname, else the comment's user name, else "用户".
    static std::string displayName(const Comment& comment);

private:
    void setupUI();
    static std::string formatDate(const std::optional<core::Date>& date);

    std::shared_ptr<CyberAvatarView> avatarImageView;
    std::shared_ptr<ui::Label> usernameLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> timeLabel;
};

} // namespace PostDetail
