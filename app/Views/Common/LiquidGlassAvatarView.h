#pragma once

#include <memory>

#include "platform/ui/views/View.h"

namespace ui {
class Image;
class ImageView;
} // namespace ui
class LiquidGlassView;

// A picture inside a thin glass frame with rounded corners; its owner sizes it.
class LiquidGlassAvatarView : public ui::View {
public:
    LiquidGlassAvatarView();
    explicit LiquidGlassAvatarView(const ui::Rect& frame);
    ~LiquidGlassAvatarView() override;

    std::shared_ptr<ui::Image> image() const;
    void setImage(std::shared_ptr<ui::Image> image);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> glassView;
    std::shared_ptr<ui::ImageView> imageView;
};
