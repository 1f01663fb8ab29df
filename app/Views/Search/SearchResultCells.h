#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct GameItem;
struct Post;
struct UserItem;

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

namespace SearchResults {

// The rows of the combined search results, each on a rounded card with a symbol where a picture
// would be. Each is drawn for its fixed row height.

// A post: its author's nickname (else "用户") with how long ago it was posted, its title and up to
// two lines of its text.
class SearchPostCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SearchPostCell";
    // The header row, the title and two lines of content, with the card's padding.
    static constexpr double rowHeight = 140;

    SearchPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~SearchPostCell() override;

    void configure(const Post& post);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
};

// A user: the nickname (else the user name, else "用户") and the bio.
class SearchUserCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SearchUserCell";
    static constexpr double rowHeight = 70;

    SearchUserCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~SearchUserCell() override;

    void configure(const UserItem& user);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> bioLabel;
};

// A game: its name, its category (else "游戏") and its star rating.
class SearchGameCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SearchGameCell";
    static constexpr double rowHeight = 80;

    SearchGameCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~SearchGameCell() override;

    void configure(const GameItem& game);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> categoryLabel;
    std::shared_ptr<ui::Label> ratingLabel;
};

} // namespace SearchResults
