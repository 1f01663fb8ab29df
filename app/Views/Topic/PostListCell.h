#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct Post;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace TopicDetail {

// One post of a topic: its title (or the start of its text), the author's name, and its like and
// comment counts. A tap anywhere on it is the list's.
class PostListCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostListCell";
    static constexpr const char* untitled = "无标题";
    static constexpr const char* anonymous = "匿名用户";

    PostListCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~PostListCell() override;

    void configure(const Post& post);

private:
    void setupUI();

    std::shared_ptr<ui::View> cardView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> authorLabel;
    std::shared_ptr<ui::ImageView> likeImageView;
    std::shared_ptr<ui::Label> likeCountLabel;
    std::shared_ptr<ui::ImageView> commentImageView;
    std::shared_ptr<ui::Label> commentCountLabel;
};

} // namespace TopicDetail
