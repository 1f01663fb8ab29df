/*
 * Layers a clipped picture over a subtle glass background, leaving a rim of glass visible around
 * it. The image view itself holds the picture, so reading and setting the image go straight to it.
 */
#include "Views/Common/LiquidGlassAvatarView.h"

#include <utility>

#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassAvatarView::LiquidGlassAvatarView() : LiquidGlassAvatarView(ui::Rect{}) {}

LiquidGlassAvatarView::LiquidGlassAvatarView(const ui::Rect& frame)
    : ui::View(frame),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      imageView(std::make_shared<ui::ImageView>()) {
    setupUI();
}

LiquidGlassAvatarView::~LiquidGlassAvatarView() = default;

std::shared_ptr<ui::Image> LiquidGlassAvatarView::image() const { return imageView->image(); }

void LiquidGlassAvatarView::setImage(std::shared_ptr<ui::Image> image) { imageView->setImage(std::move(image)); }

void LiquidGlassAvatarView::setupUI() {
    glassView->layer().setCornerRadius(8);
    LiquidGlassView::fill(*this, glassView);

    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill scales the picture until it covers the view, so the longer side spills over;
    // without clipping it would cover the glass rim and ignore the rounded corners.
    imageView->setClipsToBounds(true);
    imageView->layer().setCornerRadius(6);
    imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(imageView);

    layer().setCornerRadius(8);
    setClipsToBounds(true);

    // Trailing and bottom insets are negative because coordinates grow towards those edges. A 48
    // by 48 avatar leaves 40 by 40 for the picture.
    ui::LayoutConstraint::activate({
        imageView->topAnchor().constraintEqualTo(topAnchor(), 4),
        imageView->leadingAnchor().constraintEqualTo(leadingAnchor(), 4),
        imageView->trailingAnchor().constraintEqualTo(trailingAnchor(), -4),
        imageView->bottomAnchor().constraintEqualTo(bottomAnchor(), -4),
    });
}
