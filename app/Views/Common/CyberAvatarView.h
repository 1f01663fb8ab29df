#pragma once

#include <memory>

#include "platform/ui/views/View.h"

namespace ui {
class GradientLayer;
class Image;
class ImageView;
} // namespace ui

// An avatar picture in a rounded square framed by a 2-pt blue-to-purple gradient ring. The corner
// radius is an eighth of the height. Without a picture the whole square shows the gradient.
class CyberAvatarView : public ui::View {
public:
    CyberAvatarView();
    explicit CyberAvatarView(const ui::Rect& frame);
    ~CyberAvatarView() override;

    std::shared_ptr<ui::Image> image() const;
    void setImage(std::shared_ptr<ui::Image> image);

    void layoutSubviews() override;

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::GradientLayer> borderLayer;
};
