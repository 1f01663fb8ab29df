#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Collections {

struct CollectionItem;

// A collected post: a document tile over the top two thirds, the title on up to two lines and the
// category at the bottom.
class PostCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "PostCollectionCell";

    PostCollectionCell();
    ~PostCollectionCell() override;

    // Shows the entry's title and subtitle; the symbol stays whatever the entry's picture is.
    void configure(const CollectionItem& item);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
};

} // namespace Collections
