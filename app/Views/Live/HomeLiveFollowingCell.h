#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

struct LiveRoomItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace LiveHome {

// One followed anchor on air: a round avatar symbol with a live dot at its corner, the name under it.
class HomeLiveFollowingCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "HomeLiveFollowingCell";

    HomeLiveFollowingCell();
    ~HomeLiveFollowingCell() override;

    // The anchor's name, or none with no room; the live dot always shows.
    void configure(const LiveRoomItem* room);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::View> liveIndicator;
    std::shared_ptr<ui::Label> usernameLabel;
};

} // namespace LiveHome
