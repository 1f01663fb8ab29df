/*
 * Draws a presence dot whose fill and glow share one colour, looked up from the status again at
 * each change.
 */
#include "Views/Common/StatusIndicator.h"

#include "Constants/AppColors.h"

const ui::Color& StatusIndicator::color(Status status) {
    switch (status) {
    case Status::online: return AppColors::neonGreen();
    // Offline leaves the switch for the grey return below, as would a value outside the enum.
    case Status::offline: break;
    case Status::busy: return AppColors::danger();
    }
    return AppColors::textTertiary();
}

StatusIndicator::StatusIndicator() : StatusIndicator(ui::Rect{}) {}

StatusIndicator::StatusIndicator(const ui::Rect& frame) : ui::View(frame) { setupUI(); }

StatusIndicator::~StatusIndicator() = default;

void StatusIndicator::setStatus(Status status) {
    status_ = status;
    updateStatus();
}

ui::Size StatusIndicator::intrinsicContentSize() const { return {8, 8}; }

void StatusIndicator::setupUI() {
    setBackgroundColor(ui::Color::clear());
    // Half the natural size of 8, so the dot is a circle only at that size.
    layer().setCornerRadius(4);
    updateStatus();
}

void StatusIndicator::updateStatus() {
    const ui::Color& c = color(status_);
    setBackgroundColor(c);
    layer().setShadowColor(c);
    layer().setShadowRadius(4);
    layer().setShadowOpacity(0.8);
    layer().setShadowOffset({0, 0});
}
