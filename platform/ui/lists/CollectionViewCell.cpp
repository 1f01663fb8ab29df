/*
 * Stacks a cell's views and keeps them stretched over its bounds: the background view at the back,
 * the selected background just below the content view, then the content view. The selected and
 * highlighted flags share one look, since either of them shows the selected background.
 * prepareForReuse clears both flags.
 */
#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell() { init(); }

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) { init(); }

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::init() {
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
}

void CollectionViewCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateSelectionLook();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    updateSelectionLook();
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts it behind the selected background too, whichever of the two was set first.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (selectedBackgroundView_) {
        insertSubviewBelow(selectedBackgroundView_, contentView_.get());
        selectedBackgroundView_->setFrame(bounds());
    }
    // The view may arrive while the cell is already selected; without this it would keep the
    // visibility it came with.
    updateSelectionLook();
}

void CollectionViewCell::updateSelectionLook() {
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::prepareForReuse() {
    CollectionReusableView::prepareForReuse();
    // Sets the fields directly, so overrides of setSelected and setHighlighted do not run here.
    selected_ = false;
    highlighted_ = false;
    updateSelectionLook();
}

Size CollectionViewCell::fittingSize(Size estimate) {
    // Without constraints on the content view there is nothing to measure, so the estimate stands.
    if (contentView_->constraints().empty()) return estimate;
    return contentView_->systemLayoutSizeFitting(estimate, 50, 50);
}

void CollectionViewCell::layoutSubviews() {
    const Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

} // namespace ui
