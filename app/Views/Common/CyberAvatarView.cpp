/*
 * Frames a picture with a gradient that lies behind it and fills the whole view; the strip the
 * picture leaves uncovered is the ring. Constraints place the picture, while layoutSubviews sizes
 * the gradient and the corners by hand at each layout.
 */
#include "Views/Common/CyberAvatarView.h"

#include <utility>

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"

CyberAvatarView::CyberAvatarView() : CyberAvatarView(ui::Rect{}) {}

CyberAvatarView::CyberAvatarView(const ui::Rect& frame)
    : ui::View(frame),
      imageView(std::make_shared<ui::ImageView>()),
      borderLayer(ui::GradientLayer::make()) {
    setupUI();
}

CyberAvatarView::~CyberAvatarView() = default;

std::shared_ptr<ui::Image> CyberAvatarView::image() const { return imageView->image(); }

void CyberAvatarView::setImage(std::shared_ptr<ui::Image> image) { imageView->setImage(std::move(image)); }

void CyberAvatarView::setupUI() {
    setBackgroundColor(AppColors::darkSurface());
    layer().setCornerRadius(8);
    setClipsToBounds(true);

    borderLayer->setColors({AppColors::cyberCyan(), AppColors::neonPurple()});
    borderLayer->setStartPoint({0, 0});
    borderLayer->setEndPoint({1, 1});
    // Added before the image view, so the picture lies above the gradient rather than under it.
    layer().addSublayer(borderLayer);

    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(imageView);
    ui::LayoutConstraint::activate({
        imageView->topAnchor().constraintEqualTo(topAnchor(), 2),
        imageView->leadingAnchor().constraintEqualTo(leadingAnchor(), 2),
        imageView->trailingAnchor().constraintEqualTo(trailingAnchor(), -2),
        imageView->bottomAnchor().constraintEqualTo(bottomAnchor(), -2),
    });
}

void CyberAvatarView::layoutSubviews() {
    ui::View::layoutSubviews();
    // A sublayer doesn't follow its view's size; without this the gradient would keep its old
    // frame after a resize.
    borderLayer->setFrame(bounds());
    // Replaces the 8 from setupUI: a height of 40 gives 5, one of 64 gives 8.
    layer().setCornerRadius(bounds().height() / 8);
}
