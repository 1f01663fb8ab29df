#pragma once

#include <functional>
#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

struct WallpaperItem;
class TechCardView;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace WallpaperLibrary {

// One wallpaper of the library's grid: a card with the picture's place and, along its bottom, a
// bar with the like count, a heart (filled while liked) and a download button. The buttons report
// through onLike and onDownload, which the screen sets each time it hands the cell out.
class LibraryWallpaperCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "LibraryWallpaperCell";

    LibraryWallpaperCell();
    ~LibraryWallpaperCell() override;

    std::function<void()> onLike;
    std::function<void()> onDownload;

    void configure(const WallpaperItem& wallpaper);

private:
    void setupUI();
    void likeButtonTapped();
    void downloadButtonTapped();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::View> infoView;
    std::shared_ptr<ui::Label> likesLabel;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> downloadButton;
};

} // namespace WallpaperLibrary
