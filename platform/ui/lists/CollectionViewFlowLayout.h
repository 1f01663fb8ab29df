#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ui/lists/CollectionViewLayout.h"

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Items in lines: across the collection view's width (vertical scrolling) or down its height
// (horizontal), as many to a line as fit with the minimum inter-item spacing; lines apart by the
// minimum line spacing; each section inside its insets, with an optional header before and
// footer after it. A line with several items spreads them over its whole length; a lone item is
// centred. A section's last line that the items run out on before it is full keeps the columns of
// the lines above it (the minimum spacing when there are none) from the line's start, as a grid's
// last row does. Sizes and spacings come from the properties, or per section and item from a delegate
// that is a CollectionViewDelegateFlowLayout. A non-zero estimatedItemSize makes items size
// themselves from their content once shown.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    using ScrollDirection = CollectionViewScrollDirection;
    static constexpr Size automaticSize{-1, -1};

    CollectionViewFlowLayout();
    ~CollectionViewFlowLayout() override;

    ScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(ScrollDirection direction);
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    Size estimatedItemSize() const { return estimatedItemSize_; }
    void setEstimatedItemSize(Size size);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets insets);
    Size headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return footerReferenceSize_; }
    void setFooterReferenceSize(Size size);

    void prepare() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<Attributes> layoutAttributesForElements(const Rect& rect) const override;
    std::optional<Attributes> layoutAttributesForItem(IndexPath indexPath) const override;
    std::optional<Attributes> layoutAttributesForSupplementaryView(const std::string& kind,
                                                                   IndexPath indexPath) const override;
    bool measuresItems() const override;
    bool setMeasuredSize(IndexPath indexPath, Size size) override;
    std::optional<Size> measuredSize(IndexPath indexPath) const override;

private:
    struct Section {
        std::vector<Rect> items;
        std::optional<Rect> header;
        std::optional<Rect> footer;
    };
    Size sizeForItem(IndexPath indexPath) const;

    ScrollDirection scrollDirection_ = ScrollDirection::Vertical;
    Size itemSize_{50, 50};
    Size estimatedItemSize_{0, 0};
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerReferenceSize_;
    Size footerReferenceSize_;
    std::vector<Section> sections_;
    Size contentSize_;
    std::unordered_map<IndexPath, Size, IndexPathHash> measured_;
};

} // namespace ui
