#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Collections {

struct CollectionItem;

// A collected user: a round avatar symbol, the nickname and the description, centred.
class UserCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "UserCollectionCell";

    UserCollectionCell();
    ~UserCollectionCell() override;

    // Shows the entry's title and subtitle; the symbol stays whatever the entry's picture is.
    void configure(const CollectionItem& item);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> bioLabel;
};

} // namespace Collections
