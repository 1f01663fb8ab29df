#pragma once

#include <memory>
#include <string>

#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
}

namespace GameDetail {

// One screenshot of the game page's strip: a dark rounded frame that the picture at the given
// address fills once it has come (the frame stays dark while it comes or when it does not).
class GameScreenshotCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "GameScreenshotCell";

    GameScreenshotCell();
    ~GameScreenshotCell() override;

    void configure(const std::string& screenshotURL);
    void prepareForReuse() override;

private:
    void forgetPicture();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::ImageFetcher::Fetch> pictureFetch;
};

} // namespace GameDetail
