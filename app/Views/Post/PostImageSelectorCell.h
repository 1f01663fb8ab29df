#pragma once

#include <functional>
#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class Button;
class Image;
class ImageView;
} // namespace ui

namespace PostEditor {

// A chosen picture in the composer's strip, with a red delete control over its top-right corner.
class PostImageSelectorCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostImageSelectorCell";

    PostImageSelectorCell();
    ~PostImageSelectorCell() override;

    void configure(std::shared_ptr<ui::Image> image);

    // Run when the delete control is tapped.
    std::function<void()> onDelete;

private:
    void setupUI();
    void deleteTapped();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Button> deleteButton;
};

} // namespace PostEditor
