#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
}

namespace PostEditor {

// The last tile of the composer's picture strip while more pictures fit: a plus sign in a
// cyan-outlined square.
class PostAddImageCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostAddImageCell";

    PostAddImageCell();
    ~PostAddImageCell() override;

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> iconView;
};

} // namespace PostEditor
