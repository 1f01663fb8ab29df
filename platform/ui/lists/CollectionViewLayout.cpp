/*
 * Holds the layout's valid flag, which lets prepare() run once per invalidation, and the defaults
 * for layouts without supplementary views or measured items.
 */
#include "platform/ui/lists/CollectionViewLayout.h"

#include "platform/ui/lists/CollectionView.h"

namespace ui {

CollectionViewLayout::CollectionViewLayout() = default;
CollectionViewLayout::~CollectionViewLayout() = default;

std::optional<CollectionViewLayout::Attributes> CollectionViewLayout::layoutAttributesForSupplementaryView(
    const std::string&, IndexPath) const {
    return std::nullopt;
}

bool CollectionViewLayout::setMeasuredSize(IndexPath, Size) { return false; }

std::optional<Size> CollectionViewLayout::measuredSize(IndexPath) const { return std::nullopt; }

void CollectionViewLayout::invalidateLayout() {
    valid_ = false;
    if (collectionView_) collectionView_->setNeedsLayout();
}

void CollectionViewLayout::prepareIfNeeded() {
    if (valid_) return;
    // Set before prepare(), so an invalidation made during it is kept and leads to another run.
    valid_ = true;
    prepare();
}

} // namespace ui
