#include "Views/Common/CyberAvatarView.h"

#include <utility>

#include "Constants/AppColors.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/layout/Anchors.h"

CyberAvatarView::CyberAvatarView() : CyberAvatarView(ui::Rect{}) {}

CyberAvatarView::CyberAvatarView(const ui::Rect& frame)
    : ui::View(frame), imageView_(std::make_shared<ui::ImageView>()), borderLayer_(ui::GradientLayer::make())
{
    setupUI();
}

CyberAvatarView::~CyberAvatarView() = default;

std::shared_ptr<ui::Image> CyberAvatarView::image() const
{
    return imageView_->image();
}

void CyberAvatarView::setImage(std::shared_ptr<ui::Image> image)
{
    imageView_->setImage(std::move(image));
}

void CyberAvatarView::setupUI()
{
    setBackgroundColor(AppColors::darkSurface());
    layer().setCornerRadius(8);
    setClipsToBounds(true);

    borderLayer_->setColors({AppColors::cyberCyan(), AppColors::neonPurple()});
    borderLayer_->setStartPoint({0, 0});
    borderLayer_->setEndPoint({1, 1});
    layer().addSublayer(borderLayer_);

    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(imageView_);
    ui::LayoutConstraint::activate({
        imageView_->topAnchor().constraintEqualTo(topAnchor(), 2),
        imageView_->leadingAnchor().constraintEqualTo(leadingAnchor(), 2),
        imageView_->trailingAnchor().constraintEqualTo(trailingAnchor(), -2),
        imageView_->bottomAnchor().constraintEqualTo(bottomAnchor(), -2),
    });
}

void CyberAvatarView::layoutSubviews()
{
    ui::View::layoutSubviews();
    borderLayer_->setFrame(bounds());
    layer().setCornerRadius(bounds().height() / 8);
}
