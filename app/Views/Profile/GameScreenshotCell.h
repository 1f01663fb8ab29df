#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
}

namespace GameDetail {

// One screenshot of the game page's strip: a dark rounded frame. Pictures are not loaded yet, so
// the frame stays empty whatever it is given.
class GameScreenshotCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "GameScreenshotCell";

    GameScreenshotCell();
    ~GameScreenshotCell() override;

    void configure(const std::string& screenshotURL);

private:
    std::shared_ptr<ui::ImageView> imageView;
};

} // namespace GameDetail
