#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace LiveGift {

// One tile of the gift panel, 80 × 140: the gift's symbol in a rounded square that carries a
// border in the gift's colour while the tile is chosen, its name and its price in coins.
class GiftCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "GiftCell";

    GiftCell();
    ~GiftCell() override;

    // Sets every part of the tile, so a reused tile keeps nothing of an earlier gift.
    void configure(const std::string& icon, const std::string& name, int64_t price, const ui::Color& color,
                   bool isSelected);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> priceLabel;
};

} // namespace LiveGift
