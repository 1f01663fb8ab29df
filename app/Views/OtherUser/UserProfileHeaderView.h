#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

struct UserItem;

namespace ui {
class Button;
class ImageView;
class Label;
class StackView;
} // namespace ui

namespace OtherUserProfile {

// The header card of another user's page: avatar symbol, name with the badge seal, bio, three
// fixed statistics, and the follow and message buttons.
class UserProfileHeaderView : public ui::View {
public:
    UserProfileHeaderView();
    ~UserProfileHeaderView() override;

    std::function<void()> onFollowTapped;
    std::function<void()> onMessageTapped;

    // Name (nickname, else user name, else "用户"), bio, the seal in the badge's colour when the
    // user has a badge type, and the follow state.
    void configure(const UserItem& user, bool isFollowing);
    void updateFollowState(bool isFollowing);

private:
    void setupUI();
    void setupStats();
    std::shared_ptr<ui::View> createStatView(const std::string& title, const std::string& value) const;
    void setupButtons();

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::ImageView> authBadge;
    std::shared_ptr<ui::Label> bioLabel;
    std::shared_ptr<ui::StackView> statsStackView;
    std::shared_ptr<ui::Button> followButton;
    std::shared_ptr<ui::Button> messageButton;
};

} // namespace OtherUserProfile
