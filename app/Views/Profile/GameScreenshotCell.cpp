/*
 * Shows one screenshot that fills a rounded frame, fetched by address when the cell is configured.
 * Configuring and reuse both go through the same cleanup, which drops the running fetch and the
 * old picture, so a recycled cell does not show its former screenshot.
 */
#include "Views/Profile/GameScreenshotCell.h"

#include <utility>

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/views/Window.h"

namespace GameDetail {

GameScreenshotCell::GameScreenshotCell() : imageView(std::make_shared<ui::ImageView>()) {
    imageView->setBackgroundColor(AppColors::darkSurface());
    imageView->layer().setCornerRadius(8);
    imageView->setClipsToBounds(true);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView().addSubview(imageView);
    imageView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

GameScreenshotCell::~GameScreenshotCell() {
    // The pending callback uses the image view through a bare this, so it must not outlive the
    // cell.
    if (pictureFetch) pictureFetch->cancel();
}

// The fetch ends with this cell or with its next screenshot, so it may hold the cell plainly.
void GameScreenshotCell::configure(const std::string& screenshotURL) {
    forgetPicture();
    // The same size as screenshotWidth and screenshotHeight in GameDetailViewController; change
    // them together, or the fetched picture no longer matches the frame.
    const core::Size shown{280, 160};
    pictureFetch = ui::ImageFetcher::shared().fetch(screenshotURL, ui::Screen::main().pixels(shown),
                                                    [this](std::shared_ptr<ui::Image> image) {
                                                        if (image) imageView->setImage(std::move(image));
                                                    });
}

void GameScreenshotCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    forgetPicture();
}

void GameScreenshotCell::forgetPicture() {
    if (pictureFetch) pictureFetch->cancel();
    pictureFetch.reset();
    imageView->setImage(nullptr);
}

} // namespace GameDetail
