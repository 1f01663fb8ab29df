#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct Post;

namespace ui {
class Label;
}

namespace OtherUserProfile {

// One post of the page as a card: the author's name, title, text, likes and comments.
class OtherUserPostCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostCardCell";

    OtherUserPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~OtherUserPostCell() override;

    void configure(const Post& post);

private:
    void setupUI();

    std::shared_ptr<ui::View> cardView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> countsLabel;
};

} // namespace OtherUserProfile
