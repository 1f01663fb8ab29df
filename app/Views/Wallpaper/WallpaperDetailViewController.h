#pragma once

#include <memory>

#include "Models/WallpaperModels.h"
#include "platform/ui/controllers/ViewController.h"

class NeonButton;
class TechCardView;

namespace ui {
class ImageView;
class Label;
class ScrollView;
} // namespace ui

// "壁纸详情": one wallpaper of the library, its picture's place, its title ("精美壁纸" when it has
// none) and its likes, over a download button fixed at the bottom that saves the picture into the
// photo album. It sends no request to the back end; the texts are set once, when the view loads.
class WallpaperDetailViewController : public ui::ViewController {
public:
    explicit WallpaperDetailViewController(WallpaperItem wallpaper);
    ~WallpaperDetailViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void downloadButtonTapped();

    WallpaperItem wallpaper;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<TechCardView> infoCard;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> likesLabel;
    std::shared_ptr<NeonButton> downloadButton;
    // Where the page's toasts show: the screen above the download button, so that none covers it.
    std::shared_ptr<ui::View> toastArea;
};
