#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct Post;
class CornerBadge;
class CyberAvatarView;
class TechCardView;

namespace ui {
class Button;
class Label;
class LayoutConstraint;
class StackView;
} // namespace ui

namespace CommunityScreen {

// The card of one post in the square: the author with a badge when certified, how long ago, the
// title and text, up to three picture placeholders (the row folds away without any) and like,
// comment and share counts. Only the
// like button reports (through onLike); a tap elsewhere is the list's.
class CommunityPostCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "CommunityPostCell";
    static constexpr int maximumImages = 3;

    CommunityPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~CommunityPostCell() override;

    // Called on each release of the like button; the cell itself changes nothing.
    std::function<void()> onLike;

    // Sets every text and visibility from `post` and rebuilds the picture row.
    void configure(const Post& post);
    // The badge shows for the five certification colours, written exactly in lower case.
    void updateAuthBadge(const std::string& authType);

private:
    void setupUI();
    void likeButtonTapped();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<CyberAvatarView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<CornerBadge> authBadge;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::StackView> imagesContainer;
    // 80 points with pictures, none without: a post without pictures has no empty row.
    std::shared_ptr<ui::LayoutConstraint> imagesHeight;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::Button> shareButton;
};

} // namespace CommunityScreen
