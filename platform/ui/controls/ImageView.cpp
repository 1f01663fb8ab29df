#include "platform/ui/controls/ImageView.h"

#include "platform/ui/drawing/GraphicsContext.h"

namespace ui {

ImageView::ImageView() { init(); }
ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
    init();
    // Reads the member because the parameter has already been moved from.
    if (image_) setFrame({0, 0, image_->size().width, image_->size().height});
}
ImageView::ImageView(const Rect& frame) : View(frame) { init(); }
ImageView::~ImageView() = default;

void ImageView::init() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    // Compares pointers, not pixels: passing the same image object again does nothing, even if its
    // contents have changed.
    if (image_ == image) return;
    // Going from no image to one, or back, counts as a size change too.
    const bool sizeChanged = !image_ || !image || !(image_->size() == image->size());
    image_ = std::move(image);
    if (sizeChanged) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
    highlightedImage_ = std::move(image);
    if (highlighted_) setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    if (highlightedImage_) setNeedsDisplay();
}

std::shared_ptr<Image> ImageView::currentImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Size ImageView::intrinsicContentSize() const {
    const auto image = currentImage();
    // Without an image the view states no size of its own, whereas sizeThatFits() answers zero.
    if (!image) return {noIntrinsicMetric, noIntrinsicMetric};
    return image->size();
}

Size ImageView::sizeThatFits(Size) const {
    const auto image = currentImage();
    return image ? image->size() : Size{0, 0};
}

void ImageView::draw(GraphicsContext& context, const Rect&) {
    const auto image = currentImage();
    if (!image) return;
    context.drawImage(*image, bounds(), contentMode(),
                      image->isTemplate() ? std::optional<Color>(tintColor()) : std::nullopt);
}

void ImageView::tintColorDidChange() {
    View::tintColorDidChange();
    // Other images are drawn without a tint, so a new tint colour leaves them as they are.
    if (const auto image = currentImage(); image && image->isTemplate()) setNeedsDisplay();
}

} // namespace ui
