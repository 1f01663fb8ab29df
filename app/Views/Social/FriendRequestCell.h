#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace FriendRequests {

struct FriendRequest;

// One friend request: avatar circle, name, rank and message, and for an open request the user
// can answer, the buttons "接受" and "拒绝"; in their place, the state of any other request.
class FriendRequestCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "FriendRequestCell";

    FriendRequestCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~FriendRequestCell() override;

    // `canAnswer`: the request was sent to the user (only those are theirs to answer). The
    // buttons show for such a request while its status is exactly "pending"; any other request
    // says where it stands ("已接受", "已拒绝", "已处理", or "等待对方回应" for one the user sent).
    void configure(const FriendRequest& request, bool canAnswer);
    static std::string stateText(const std::string& status);

    std::function<void()> onAccept;
    std::function<void()> onReject;

private:
    void setupViews();
    void acceptTapped();
    void rejectTapped();

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> rankLabel;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Button> acceptButton;
    std::shared_ptr<ui::Button> rejectButton;
    std::shared_ptr<ui::Label> stateLabel;
};

} // namespace FriendRequests
