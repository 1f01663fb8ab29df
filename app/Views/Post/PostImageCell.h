#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
}

namespace PostDetail {

// One item of a post's picture strip. Pictures are not downloaded here: every item shows the
// "photo" symbol in a rounded dark tile the size the strip gives it.
class PostImageCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostImageCell";

    PostImageCell();
    ~PostImageCell() override;

    // `imageURL` is the picture's address in the post; the tile looks the same whatever it is.
    void configure(const std::string& imageURL);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> imageView;
};

} // namespace PostDetail
