/*
 * Turns a touch that ends beside the current dot into a one-page step and paints the dots centred
 * in the bounds. The setters clamp what they store, so current_ is 0 with no pages and otherwise
 * lies between 0 and pages_ - 1. Drawing and touch handling both ask indicatorRect for positions,
 * so the dots seen and the dots tapped agree.
 */
#include "platform/ui/controls/PageControl.h"

#include <algorithm>

#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Event.h"

namespace ui {

namespace {
constexpr double sidePadding = 8;
} // namespace

PageControl::PageControl() { setOpaque(false); }
PageControl::PageControl(const Rect& frame) : Control(frame) { setOpaque(false); }
PageControl::~PageControl() = default;

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(pages, 0);
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp must not get a
    // high bound below its low one. Going from 5 pages at index 4 to 3 pages leaves index 2.
    current_ = std::clamp(current_, 0, std::max(pages_ - 1, 0));
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    page = std::clamp(page, 0, std::max(pages_ - 1, 0));
    if (page == current_) return;
    current_ = page;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

bool PageControl::showsIndicators() const { return pages_ > 0 && !(hidesForSinglePage_ && pages_ == 1); }

void PageControl::setPageIndicatorTintColor(std::optional<Color> color) {
    pageTint_ = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> color) {
    currentTint_ = color;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
    if (pages <= 0) return {0, defaultHeight};
    // There is one gap fewer than dots: 3 pages give 3 * 7 + 2 * 9 = 39, and the padding makes the
    // width 55.
    const double dots = pages * dotDiameter + (pages - 1) * dotSpacing;
    return {dots + 2 * sidePadding, defaultHeight};
}

Size PageControl::intrinsicContentSize() const { return sizeForNumberOfPages(pages_); }
Size PageControl::sizeThatFits(Size) const { return sizeForNumberOfPages(pages_); }

Rect PageControl::indicatorRect(int index) const {
    const Rect b = bounds();
    const double dots = pages_ * dotDiameter + std::max(pages_ - 1, 0) * dotSpacing;
    // With 3 pages in bounds 100 wide from 0, the row starts at 50 - 19.5 = 30.5 and dot 1 at
    // 46.5.
    const double x = b.midX() - dots / 2 + index * (dotDiameter + dotSpacing);
    return {x, b.midY() - dotDiameter / 2, dotDiameter, dotDiameter};
}

View* PageControl::hitTest(Point point, const Event* event) {
    if (!showsIndicators()) return nullptr;
    return Control::hitTest(point, event);
}

void PageControl::endTracking(const Touch* touch, const Event*) {
    if (!touch || !isTouchInside() || !showsIndicators()) return;
    const Point p = touch->locationIn(this);
    if (!bounds().contains(p)) return;
    const Rect dot = indicatorRect(current_);
    // Only the side matters, not which dot was hit: on page 1 of 5, a tap on the last dot goes to
    // page 2.
    const int page = p.x < dot.minX() ? current_ - 1 : p.x > dot.maxX() ? current_ + 1 : current_;
    if (page < 0 || page >= pages_ || page == current_) return;
    current_ = page;
    setNeedsDisplay();
    sendActions(ControlEvent::ValueChanged | ControlEvent::PrimaryActionTriggered);
}

void PageControl::draw(GraphicsContext& context, const Rect&) {
    if (!showsIndicators()) return;
    for (int i = 0; i < pages_; ++i) {
        context.setFillColor(i == current_ ? currentPageIndicatorTintColor() : pageIndicatorTintColor());
        context.fillEllipse(indicatorRect(i));
    }
}

} // namespace ui
