#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/views/View.h"

namespace ui {

class CollectionView;

// Where one cell or supplementary view goes, in content coordinates. Cells have an empty kind.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    std::string representedElementKind;

    bool isCell() const { return representedElementKind.empty(); }
};

// Places a collection view's items. prepare() runs before the first use after an invalidation
// (new data, a new size of the collection view; scrolling alone keeps the layout); the collection
// view then asks for the content size and for the elements in the part it shows.
class CollectionViewLayout {
public:
    using Attributes = CollectionViewLayoutAttributes;

    CollectionViewLayout();
    virtual ~CollectionViewLayout();
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    CollectionView* collectionView() const { return collectionView_; }

    virtual void prepare() {}
    virtual Size collectionViewContentSize() const = 0;
    // Every element whose frame meets `rect`, cells and supplementary views, in display order.
    virtual std::vector<Attributes> layoutAttributesForElements(const Rect& rect) const = 0;
    virtual std::optional<Attributes> layoutAttributesForItem(IndexPath indexPath) const = 0;
    virtual std::optional<Attributes> layoutAttributesForSupplementaryView(const std::string& kind,
                                                                           IndexPath indexPath) const;
    // A self-sizing item reports the size its content asked for; true when that changed the layout.
    virtual bool setMeasuredSize(IndexPath indexPath, Size size);
    // Whether items are sized by their content (then the collection view measures them).
    virtual bool measuresItems() const { return false; }
    // A measured item size, if the item has been measured.
    virtual std::optional<Size> measuredSize(IndexPath indexPath) const;

    void invalidateLayout();
    bool isValid() const { return valid_; }

private:
    friend class CollectionView;
    void attach(CollectionView* view) { collectionView_ = view; }
    void prepareIfNeeded();

    CollectionView* collectionView_ = nullptr;
    bool valid_ = false;
};

} // namespace ui
