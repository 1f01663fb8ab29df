#include "Views/Profile/GameScreenshotCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace GameDetail {

GameScreenshotCell::GameScreenshotCell() : imageView(std::make_shared<ui::ImageView>())
{
    imageView->setBackgroundColor(AppColors::darkSurface());
    imageView->layer().setCornerRadius(8);
    imageView->setClipsToBounds(true);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView().addSubview(imageView);
    imageView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

GameScreenshotCell::~GameScreenshotCell() = default;

void GameScreenshotCell::configure(const std::string&) {}

} // namespace GameDetail
