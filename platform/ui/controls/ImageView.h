#pragma once

#include <memory>

#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"

namespace ui {

// Shows an image placed by the content mode (scale to fill by default); template images and
// symbols are filled with the view's tint colour. Ignores touches unless interaction is turned on.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(std::shared_ptr<Image> image);
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    // Shown instead of image() while highlighted, when set.
    const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // The image shown now.
    std::shared_ptr<Image> currentImage() const;

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void tintColorDidChange() override;

private:
    void init();

    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
};

} // namespace ui
