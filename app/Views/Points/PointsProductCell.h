#pragma once

#include <memory>

#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
class StackView;
} // namespace ui

namespace PointsMall {

struct PointsProduct;

// A product of the points mall: its picture (a gift symbol until the picture has come, or when
// there is none), its name on up to two lines and its price in points.
class PointsProductCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "PointsProductCell";

    PointsProductCell();
    ~PointsProductCell() override;

    void configure(const PointsProduct& product);
    void prepareForReuse() override;

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> pointsLabel;
    std::shared_ptr<ui::StackView> stackView;
    std::shared_ptr<ui::ImageFetcher::Fetch> imageFetch;
};

} // namespace PointsMall
