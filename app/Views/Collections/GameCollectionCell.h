#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Collections {

struct CollectionItem;

// A collected game: a rounded controller tile, the game name and its genre, centred.
class GameCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "GameCollectionCell";

    GameCollectionCell();
    ~GameCollectionCell() override;

    // Shows the entry's title and subtitle; the symbol stays whatever the entry's picture is.
    void configure(const CollectionItem& item);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> categoryLabel;
};

} // namespace Collections
