#include "Views/Common/LiquidGlassAvatarView.h"

#include <utility>

#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassAvatarView::LiquidGlassAvatarView() : LiquidGlassAvatarView(ui::Rect{}) {}

LiquidGlassAvatarView::LiquidGlassAvatarView(const ui::Rect& frame)
    : ui::View(frame),
      glassView_(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      imageView_(std::make_shared<ui::ImageView>())
{
    setupUI();
}

LiquidGlassAvatarView::~LiquidGlassAvatarView() = default;

std::shared_ptr<ui::Image> LiquidGlassAvatarView::image() const
{
    return imageView_->image();
}

void LiquidGlassAvatarView::setImage(std::shared_ptr<ui::Image> image)
{
    imageView_->setImage(std::move(image));
}

void LiquidGlassAvatarView::setupUI()
{
    glassView_->layer().setCornerRadius(8);
    glassView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView_);

    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->layer().setCornerRadius(6);
    imageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(imageView_);

    layer().setCornerRadius(8);
    setClipsToBounds(true);

    ui::LayoutConstraint::activate({
        glassView_->topAnchor().constraintEqualTo(topAnchor()),
        glassView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
        imageView_->topAnchor().constraintEqualTo(topAnchor(), 4),
        imageView_->leadingAnchor().constraintEqualTo(leadingAnchor(), 4),
        imageView_->trailingAnchor().constraintEqualTo(trailingAnchor(), -4),
        imageView_->bottomAnchor().constraintEqualTo(bottomAnchor(), -4),
    });
}
