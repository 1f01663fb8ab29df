#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct Post;

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
} // namespace ui

// The card of one post in a feed list (Home's recommendations, a user's posts): the author with
// an avatar symbol and how long ago the post was written, its title and text, a cover symbol when
// the post has pictures, and like, comment and share counts. It only displays: a tap on the card
// is the list's business, and its buttons do nothing. Pictures are never downloaded.
class PostCardCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostCardCell";
    static constexpr const char* shareTitle = " 分享";

    PostCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~PostCardCell() override;

    // Sets every element from `post`, so a reused card keeps nothing of the post it showed before.
    void configure(const Post& post);

    // The nickname of the post's user, else its user name, else "用户" (an empty nickname is kept).
    static std::string authorName(const Post& post);
    // A count as a button title: one blank, then the plain decimal number.
    static std::string countTitle(int64_t count);

private:
    void setupUI();
    void setupInteractionButtons();
    void setupConstraints();

    std::shared_ptr<ui::View> cardView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::Button> shareButton;
    // The button row stands below the cover when one shows, else right below the text.
    std::shared_ptr<ui::View> buttonRow;
    std::shared_ptr<ui::LayoutConstraint> buttonsBelowCover;
    std::shared_ptr<ui::LayoutConstraint> buttonsBelowContent;
};
