#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

struct BannerAdItem;

namespace ui {
class GradientLayer;
class ImageView;
class Label;
} // namespace ui

namespace HomeScreen {

// One page of the Home carousel: a rounded picture area with the banner's title over a dark fade
// at the bottom. Pictures are not downloaded: the area shows a symbol whatever the banner's address.
class BannerCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "BannerCell";
    static constexpr const char* placeholderTitle = "精彩内容";
    // The point size of the symbol the picture area shows.
    static constexpr double symbolSize = 56;

    BannerCell();
    explicit BannerCell(const ui::Rect& frame);
    ~BannerCell() override;

    void configure(const BannerAdItem& banner);
    // The one page shown while there are no banners.
    void configurePlaceholder();

    void layoutSubviews() override;

private:
    void setupUI();
    void showSymbol(const char* name);

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
};

} // namespace HomeScreen
