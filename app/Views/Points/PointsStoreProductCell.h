#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

struct PointsProductItem;

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

namespace PointsCentre {

// A product of the points centre's grid: a gift picture, the name on up to two lines, the price in
// points, the stock and a "立即兑换" button. The button only shows the way: selecting the card
// starts the exchange.
class PointsStoreProductCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "PointsStoreProductCell";

    PointsStoreProductCell();
    ~PointsStoreProductCell() override;

    void configure(const PointsProductItem& product);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> pointsLabel;
    std::shared_ptr<ui::Label> stockLabel;
    std::shared_ptr<ui::Button> exchangeButton;
};

} // namespace PointsCentre
