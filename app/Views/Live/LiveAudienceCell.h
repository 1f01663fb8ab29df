#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
}

namespace LiveRoom {

// A placeholder avatar of the stream room's audience strip: every one looks alike.
class LiveAudienceCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "LiveAudienceCell";

    LiveAudienceCell();
    ~LiveAudienceCell() override;

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> avatarImageView;
};

} // namespace LiveRoom
