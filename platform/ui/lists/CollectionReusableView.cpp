/*
 * Gives reusable views their defaults: prepareForReuse does nothing, and fittingSize returns the
 * estimate unchanged unless the view has constraints to measure by.
 */
#include "platform/ui/lists/CollectionReusableView.h"

namespace ui {

CollectionReusableView::CollectionReusableView() = default;
CollectionReusableView::CollectionReusableView(const Rect& frame) : View(frame) {}
CollectionReusableView::~CollectionReusableView() = default;

void CollectionReusableView::prepareForReuse() {}

Size CollectionReusableView::fittingSize(Size estimate) {
    if (constraints().empty()) return estimate;
    return systemLayoutSizeFitting(estimate, 50, 50);
}

} // namespace ui
