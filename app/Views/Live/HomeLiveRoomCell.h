#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

struct LiveRoomItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace LiveHome {

// One hot live room of the live home: a cover with a "直播中" badge and the viewer count, the
// title on up to two lines and the anchor under it. No picture is loaded: the cover and the
// avatar show fixed symbols.
class HomeLiveRoomCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "HomeLiveRoomCell";

    HomeLiveRoomCell();
    ~HomeLiveRoomCell() override;

    // Sets all three texts; with no room the title and name are empty and the count is 0.
    void configure(const LiveRoomItem* room);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::View> statusBadge;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> viewerLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> usernameLabel;
};

} // namespace LiveHome
