#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct LiveStreamItem;
class LiquidGlassView;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace LiveList {

// One live stream of the stream list as a large frosted card: a cover symbol, the streamer and the
// viewer count, the title on up to two lines, the game, and like and follow buttons, which do
// nothing yet.
class LiveStreamTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "LiveStreamCell";

    LiveStreamTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~LiveStreamTableViewCell() override;

    void configure(const LiveStreamItem& stream);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> containerGlassView;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::Label> streamerLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> viewerCountLabel;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> followButton;
    std::shared_ptr<ui::Label> gameNameLabel;
};

} // namespace LiveList
