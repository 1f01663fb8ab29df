#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class LiquidGlassView;
struct Post;

namespace ui {
class Label;
}

namespace UserProfile {

// One of the user's posts on a glass card: title, text, likes and comments.
class UserPostTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "UserPostCell";

    UserPostTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~UserPostTableViewCell() override;

    void configure(const Post& post);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> containerGlassView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> likeCountLabel;
    std::shared_ptr<ui::Label> commentCountLabel;
};

} // namespace UserProfile
