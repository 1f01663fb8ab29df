/*
 * Shows one fixed symbol tile per picture. Construction builds the image view once and pins it to
 * the content view, and configure then fills in the symbol.
 */
#include "Views/Post/PostImageCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace PostDetail {

PostImageCell::PostImageCell() : imageView(std::make_shared<ui::ImageView>()) { setupUI(); }

PostImageCell::~PostImageCell() = default;

void PostImageCell::setupUI() {
    imageView->setBackgroundColor(AppColors::darkSurface());
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // An aspect-fill picture can spill past its frame, and the corner radius trims the picture
    // only while clipping is on.
    imageView->setClipsToBounds(true);
    imageView->layer().setCornerRadius(8);
    imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView().addSubview(imageView);
    // These tie the image view to the content view, so it must already be a subview.
    ui::LayoutConstraint::activate({
        imageView->topAnchor().constraintEqualTo(contentView().topAnchor()),
        imageView->leadingAnchor().constraintEqualTo(contentView().leadingAnchor()),
        imageView->trailingAnchor().constraintEqualTo(contentView().trailingAnchor()),
        imageView->bottomAnchor().constraintEqualTo(contentView().bottomAnchor()),
    });
}

void PostImageCell::configure(const std::string& /*imageURL*/) {
    imageView->setImage(ui::Image::systemName("photo"));
    imageView->setTintColor(AppColors::textTertiary());
}

} // namespace PostDetail
