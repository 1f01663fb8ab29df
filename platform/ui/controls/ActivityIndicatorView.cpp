/*
 * Draws a ring of fading spokes and turns it by moving one step counter. While animating, a
 * display link callback advances step_ and asks for a redraw, and draw() derives each spoke's
 * opacity from that counter. Starting and stopping create and drop the link, and also drive the
 * view's hidden flag.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "platform/core/Timer.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/GraphicsContext.h"

namespace ui {

namespace {
constexpr int spokes = 8;
// One spoke step every few frames: a full turn takes about a second.
constexpr int framesPerStep = 8;
} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    const Size s = intrinsicContentSize();
    setFrame({0, 0, s.width, s.height});
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    // The callback captures a raw this, so the link is invalidated before the members it touches
    // go away.
    if (link_) link_->invalidate();
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(std::optional<Color> color) {
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool value) {
    hidesWhenStopped_ = value;
    // Takes effect at once: passing false to a stopped indicator makes it visible, standing still
    // at its current step.
    setHidden(hidesWhenStopped_ && !animating_);
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    std::weak_ptr<View> weak = weak_from_this();
    // The frame count lives in the callback, so each start counts from zero, while step_ is a
    // member and the ring resumes where it stopped. With framesPerStep at 8, frames 8, 16, 24 and
    // so on move it.
    link_ = core::DisplayLink::make(weak, [this, frames = 0](core::DisplayLink&) mutable {
        if (++frames % framesPerStep != 0) return;
        step_ = (step_ + 1) % spokes;
        setNeedsDisplay();
    });
    link_->addToRunLoop();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    if (link_) link_->invalidate();
    link_.reset();
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    return style_ == ActivityIndicatorStyle::Large ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::draw(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    const double side = std::min(b.size.width, b.size.height);
    // The far end is pulled in by half the line width because a round cap extends that much past
    // it. For a side of 20, outer is 10, inner 4.5 and width 2, so the line runs from 4.5 to 9 and
    // its cap reaches 10.
    const double outer = side / 2, inner = outer * 0.45, width = std::max(2.0, side / 10);
    const Point c{b.midX(), b.midY()};
    context.save();
    context.setLineWidth(width);
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < spokes; ++i) {
        const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        // The leading spoke is darkest; the ones behind it fade.
        const int age = (step_ - i + spokes) % spokes;
        // With step_ at 2, spoke 2 has age 0 and alpha 1.0, spoke 1 has age 1 and alpha 0.9, and
        // spoke 3 has age 7 and alpha 0.3.
        context.setStrokeColor(color().withAlphaComponent(1.0 - 0.8 * age / spokes));
        BezierPath path;
        path.moveTo(Point{c.x + std::cos(angle) * inner, c.y + std::sin(angle) * inner});
        path.lineTo(Point{c.x + std::cos(angle) * (outer - width / 2), c.y + std::sin(angle) * (outer - width / 2)});
        context.stroke(path);
    }
    context.restore();
}

} // namespace ui
