/*
 * Scrolls by moving the origin of its own bounds, driven by a finger, a wheel, code or a timed
 * motion. A drag runs beginDrag, moveDrag and endDrag; endDrag picks a resting point and hands it
 * to startMotion, whose display link calls motionFrame until finishMotion lands on it. Ordinary
 * moves go through changeOffset, which updates indicators and refresh progress and tells the
 * delegate. Insets set the range of resting offsets, so a change to them can move resting content
 * or redirect a running motion. dragging_ and motion_ say who is in charge of the offset.
 */
#include "platform/ui/lists/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Timer.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {
// Below this lift-off speed (points per second) the content just stops.
constexpr double minimumFlingSpeed = 50;
// Deceleration ends once the content is this close to where it rests.
constexpr double restDistance = 0.5;
constexpr double rubberBandFactor = 0.55;
constexpr double indicatorThickness = 3;
constexpr double indicatorInset = 3;
// Offsets come out of floating-point sums, so edges and positions are compared with this
// tolerance, not for equality.
constexpr double offsetEpsilon = 1e-6;

using core::now;

// Fast at first, then slowing: halfway through the time it has covered 0.875 of the distance. It
// suits a release, where the content is already moving.
double easeOutCubic(double u) { return 1 - std::pow(1 - u, 3); }
// Slow at both ends: a quarter of the time covers 0.0625 of the distance, and the two halves meet
// at 0.5.
double easeInOut(double u) { return u < 0.5 ? 4 * u * u * u : 1 - std::pow(-2 * u + 2, 3) / 2; }

// Sizes are left out because a subview as wide as the scroll view says nothing about how far the
// content reaches.
bool isEdge(LayoutAttribute attribute) { return attribute != LayoutAttribute::NotAnAttribute && !isDimension(attribute); }
} // namespace

// Lets the pan begin only along an axis the content can move on, so a sideways swipe on a row
// or an inner carousel can have the gesture instead.
class ScrollView::PanDelegate final : public GestureRecognizerDelegate {
public:
    explicit PanDelegate(ScrollView& owner) : owner_(owner) {}
    bool shouldBegin(GestureRecognizer&) override {
        if (!owner_.scrollEnabled_) return false;
        const Point t = owner_.pan_->translationIn(nullptr);
        // The axis with the larger travel decides; a tie counts as vertical.
        if (std::abs(t.x) > std::abs(t.y)) return owner_.canScrollHorizontally();
        return owner_.canScrollVertically();
    }

private:
    ScrollView& owner_;
};

// A touch on moving content stops it where it is, before any drag begins.
class ScrollView::Pan final : public PanGestureRecognizer {
public:
    // The action reaches the scroll view through the recognizer, which knows when it is gone.
    explicit Pan(ScrollView& owner)
        : PanGestureRecognizer([](GestureRecognizer& pan) {
              if (auto* view = dynamic_cast<ScrollView*>(pan.view())) view->handlePan();
          }),
          owner_(owner) {}
    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override {
        // Must be read before stopScrolling, which clears motion_. It lets others tell a touch
        // that merely halted the content from a tap on it.
        owner_.touchStoppedScrolling_ = owner_.motion_ != Motion::None;
        owner_.stopScrolling();
        PanGestureRecognizer::touchesBegan(touches, event);
    }

private:
    ScrollView& owner_;
};

ScrollView::ScrollView() { init(); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { init(); }

ScrollView::~ScrollView() {
    // The link's callback uses this object directly, so it must not fire after destruction.
    if (link_) link_->invalidate();
}

void ScrollView::init() {
    setClipsToBounds(true);
    contentGuide_ = std::make_shared<LayoutGuide>(LayoutGuide::Kind::ScrollContent);
    frameGuide_ = std::make_shared<LayoutGuide>(LayoutGuide::Kind::ScrollFrame);
    addLayoutGuide(contentGuide_);
    addLayoutGuide(frameGuide_);
    panDelegate_ = std::make_shared<PanDelegate>(*this);
    pan_ = std::make_shared<Pan>(*this);
    pan_->setDelegate(panDelegate_);
    addGestureRecognizer(pan_);
    for (auto* indicator : {&verticalIndicator_, &horizontalIndicator_}) {
        *indicator = std::make_shared<View>();
        (*indicator)->setBackgroundColor(Color(0, 0, 0, 0.35));
        (*indicator)->layer().setCornerRadius(indicatorThickness / 2);
        (*indicator)->setUserInteractionEnabled(false);
        (*indicator)->setHidden(true);
        // The indicators are ordinary subviews and move with the content, which is why
        // updateIndicators places them relative to the bounds origin.
        addSubview(*indicator);
    }
}

// ---- content ----------------------------------------------------------------------------------

void ScrollView::setContentOffset(Point offset) {
    // A running motion would overwrite the new offset on its next frame. It is cut short without
    // an end callback, as it did not arrive.
    if (motion_ != Motion::None) finishMotion(false);
    changeOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    if (motion_ != Motion::None) finishMotion(false);
    if (std::abs(offset.x - contentOffset().x) < offsetEpsilon && std::abs(offset.y - contentOffset().y) < offsetEpsilon) {
        // No motion is needed, but a caller waiting for the end of the animation still gets its
        // callback.
        if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    startMotion(Motion::Animating, offset, scrollAnimationDuration, false);
}

Size ScrollView::contentSize() const {
    if (contentSizeFromConstraints()) return contentGuide_->layoutFrame().size;
    return contentSize_;
}

void ScrollView::setContentSize(Size size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    // The indicators depend on the content size even when the insets stay the same.
    updateIndicators();
    adjustedInsetMaybeChanged();
}

void ScrollView::setContentInset(EdgeInsets insets) {
    if (contentInset_ == insets) return;
    contentInset_ = insets;
    adjustedInsetMaybeChanged();
    setNeedsLayout();
}

// Kept apart from the refresh room so that pull distance is measured from the same edge before and
// during a refresh.
EdgeInsets ScrollView::systemInsetWithoutRefresh() const {
    EdgeInsets safe = safeAreaInsets();
    const Size content = contentSize();
    const Size size = bounds().size;
    const bool horizontal = alwaysBounceHorizontal_ || content.width > size.width + offsetEpsilon;
    const bool vertical = alwaysBounceVertical_ || content.height > size.height + offsetEpsilon;
    switch (adjustmentBehavior_) {
    case ContentInsetAdjustmentBehavior::Never: return {};
    case ContentInsetAdjustmentBehavior::Always: return safe;
    case ContentInsetAdjustmentBehavior::Automatic:
        // The side insets apply only when the content can move sideways, while top and bottom stay
        // whatever the content's height.
        if (!horizontal) safe.left = safe.right = 0;
        return safe;
    case ContentInsetAdjustmentBehavior::ScrollableAxes:
        if (!horizontal) safe.left = safe.right = 0;
        if (!vertical) safe.top = safe.bottom = 0;
        return safe;
    }
    return safe;
}

EdgeInsets ScrollView::adjustedContentInset() const {
    const EdgeInsets system = systemInsetWithoutRefresh();
    EdgeInsets adjusted{contentInset_.top + system.top, contentInset_.left + system.left,
                        contentInset_.bottom + system.bottom, contentInset_.right + system.right};
    if (refreshControl_ && refreshControl_->isRefreshing()) adjusted.top += RefreshControl::height;
    return adjusted;
}

void ScrollView::setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior behavior) {
    if (adjustmentBehavior_ == behavior) return;
    adjustmentBehavior_ = behavior;
    adjustedInsetMaybeChanged();
}

// Content resting at its top (or left) edge stays there when the inset changes, as when a
// refresh begins or ends or the view moves under the status bar.
void ScrollView::adjustedInsetMaybeChanged() {
    const EdgeInsets before = lastAdjustedInset_;
    const EdgeInsets after = adjustedContentInset();
    // Stored before the delegate and changeOffset run, so a nested call made from them compares
    // against the new inset and does not repeat this work.
    lastAdjustedInset_ = after;
    if (after == before) return;
    Point offset = contentOffset();
    if (!dragging_ && motion_ == Motion::None) {
        // With a top inset going from 20 to 80, content resting at -20 moves to -80, while content
        // scrolled to 300 stays put. A drag or motion sets its own offset and is left alone here.
        if (std::abs(offset.y + before.top) < offsetEpsilon) offset.y = -after.top;
        if (std::abs(offset.x + before.left) < offsetEpsilon) offset.x = -after.left;
    }
    if (auto d = delegate()) d->scrollViewDidChangeAdjustedContentInset(*this);
    changeOffset(offset);
    // A settle still heading for the old top edge (a refresh that ended before the release's
    // settle did) heads for the new one instead, from where it is, rather than resting past it.
    if (!dragging_ && motion_ != Motion::None) {
        Point target = motionTo_;
        if (std::abs(target.y + before.top) < offsetEpsilon) target.y = -after.top;
        if (std::abs(target.x + before.left) < offsetEpsilon) target.x = -after.left;
        if (target != motionTo_) startMotion(motion_, target, scrollAnimationDuration, false);
    }
}

Point ScrollView::minimumContentOffset() const {
    const EdgeInsets inset = adjustedContentInset();
    return {-inset.left, -inset.top};
}

Point ScrollView::maximumContentOffset() const {
    const EdgeInsets inset = adjustedContentInset();
    const Size content = contentSize();
    const Size size = bounds().size;
    const Point minimum = minimumContentOffset();
    // Content shorter than the view would put the maximum below the minimum: 200 points in a
    // 600-point view with a top inset of 20 gives -400 against -20. Taking the larger keeps the
    // range valid for std::clamp and rests such content at its top.
    return {std::max(minimum.x, content.width + inset.right - size.width),
            std::max(minimum.y, content.height + inset.bottom - size.height)};
}

Point ScrollView::clampedOffset(Point offset) const {
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollVertically() const {
    if (alwaysBounceVertical_) return true;
    const EdgeInsets inset = adjustedContentInset();
    return contentSize().height + inset.top + inset.bottom > bounds().size.height + offsetEpsilon;
}

bool ScrollView::canScrollHorizontally() const {
    if (alwaysBounceHorizontal_) return true;
    const EdgeInsets inset = adjustedContentInset();
    return contentSize().width + inset.left + inset.right > bounds().size.width + offsetEpsilon;
}

// Moves as little as needed on each axis. With 100 to 300 visible, a rect from 350 to 400 scrolls
// to 200, bringing its end just into view. One from 350 to 650 does not fit, so its start wins and
// the target is 350.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    const Rect visible(contentOffset(), bounds().size);
    Point target = contentOffset();
    auto axis = [](double start, double length, double lo, double hi) {
        if (lo < start) return lo;
        if (hi > start + length) return std::min(lo, hi - length);
        return start;
    };
    target.x = axis(visible.origin.x, visible.size.width, rect.minX(), rect.maxX());
    target.y = axis(visible.origin.y, visible.size.height, rect.minY(), rect.maxY());
    setContentOffset(clampedOffset(target), animated);
}

// A constraint that ties the content to contentLayoutGuide, or to the scroll view's own edges,
// means the content's constraints decide contentSize.
bool ScrollView::contentSizeFromConstraints() const {
    for (const auto& constraint : constraints()) {
        // Inactive constraints have no say in layout, so they must not switch the source of the
        // content size.
        if (!constraint->isActive()) continue;
        const LayoutItem& first = constraint->firstItem();
        const LayoutItem& second = constraint->secondItem();
        if (first.guide() == contentGuide_.get() || second.guide() == contentGuide_.get()) return true;
        auto tiesToContent = [this](const LayoutItem& self, LayoutAttribute attribute, const LayoutItem& other) {
            if (self.view() != this || !isEdge(attribute)) return false;
            // The other item must belong to a view inside this one; a constraint placing the
            // scroll view among its siblings does not count.
            const View* owner = other.owningView();
            return owner && owner != this && owner->isDescendant(this);
        };
        if (tiesToContent(first, constraint->firstAttribute(), second) ||
            tiesToContent(second, constraint->secondAttribute(), first)) {
            return true;
        }
    }
    return false;
}

// ---- behaviour --------------------------------------------------------------------------------

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

// The upper bound keeps the logarithm in endDrag below zero: a rate of 1 would give a decay of 0
// and a division by it.
void ScrollView::setDecelerationRate(double rate) { decelerationRate_ = std::clamp(rate, 0.5, 0.9999); }

void ScrollView::setShowsVerticalScrollIndicator(bool value) {
    showsVertical_ = value;
    updateIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool value) {
    showsHorizontal_ = value;
    updateIndicators();
}

void ScrollView::setRefreshControl(std::shared_ptr<RefreshControl> control) {
    if (refreshControl_ == control) return;
    if (refreshControl_) refreshControl_->removeFromSuperview();
    refreshControl_ = std::move(control);
    if (refreshControl_) {
        // Index 0 puts the control behind the content and the indicators.
        insertSubview(refreshControl_, 0);
        // Content that fits the view could not be dragged otherwise, and so could not be pulled.
        alwaysBounceVertical_ = true;
    }
    adjustedInsetMaybeChanged();
    setNeedsLayout();
}

// ---- dragging -----------------------------------------------------------------------------------

void ScrollView::handlePan() {
    // Delegate and control callbacks below may drop the last reference to this view, so one is
    // held until the switch is done.
    const auto keep = weak_from_this().lock();
    switch (pan_->state()) {
    case GestureRecognizerState::Began:
        beginDrag();
        moveDrag(pan_->translationIn(this));
        break;
    case GestureRecognizerState::Changed: moveDrag(pan_->translationIn(this)); break;
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled: {
        const Point v = pan_->velocityIn(this);
        // The offset grows as the finger moves up or left, so the content's velocity is the
        // finger's reversed.
        endDrag({-v.x, -v.y});
        break;
    }
    default: break;
    }
}

void ScrollView::beginDrag() {
    // Comes before the start offset is taken, so no frame moves the content away from under the
    // drag.
    if (motion_ != Motion::None) finishMotion(false);
    dragging_ = true;
    refreshTriggeredThisDrag_ = false;
    dragStartOffset_ = contentOffset();
    if (keyboardDismissMode_ == KeyboardDismissMode::OnDrag) {
        if (Window* w = window()) endEditing(*w, true);
    }
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

// Maps the raw finger position to what is shown: unchanged inside the range, held back more and
// more outside it. In a 600-point view, 100 points past the edge show as (1 - 1 / (100 * 0.55 /
// 600 + 1)) * 600, about 50.4. The overshoot approaches the view's size without reaching it.
Point ScrollView::rubberBanded(Point raw) const {
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    const Size size = bounds().size;
    auto band = [this](double value, double low, double high, double dimension) {
        if (value >= low && value <= high) return value;
        if (!bounces_ || dimension <= 0) return std::clamp(value, low, high);
        const double edge = value < low ? low : high;
        const double excess = std::abs(value - edge);
        const double banded = (1 - 1 / (excess * rubberBandFactor / dimension + 1)) * dimension;
        return value < low ? edge - banded : edge + banded;
    };
    return {band(raw.x, lo.x, hi.x, size.width), band(raw.y, lo.y, hi.y, size.height)};
}

void ScrollView::moveDrag(Point translation) {
    if (!dragging_) return;
    Point raw = contentOffset();
    // Measured from the start of the drag with the total translation, not step by step, because
    // the current offset is already rubber-banded and would be banded again.
    if (canScrollHorizontally()) raw.x = dragStartOffset_.x - translation.x;
    if (canScrollVertically()) raw.y = dragStartOffset_.y - translation.y;
    changeOffset(rubberBanded(raw));
    // Runs after the move because it reads the pull from the new offset.
    checkRefreshTrigger();
    dismissKeyboardInteractively(false, {});
}

// A quick flick goes to the neighbouring page, a slow release to the nearest. With 300-point
// pages, a drag from 300 released at 380 returns to 300 when slow, and at 200 points per second
// goes on to floor(1.27) + 1 = page 2, offset 600.
Point ScrollView::pagedTarget(Point velocity) const {
    const Size page = bounds().size;
    auto axis = [](double offset, double start, double v, double pageLength, double lo, double hi) {
        if (pageLength <= 0) return std::clamp(offset, lo, hi);
        const double startPage = std::round(start / pageLength);
        double target = std::round(offset / pageLength);
        if (v > minimumFlingSpeed) target = std::floor(offset / pageLength) + 1;
        else if (v < -minimumFlingSpeed) target = std::ceil(offset / pageLength) - 1;
        // One drag turns at most one page, however far or fast it went.
        target = std::clamp(target, startPage - 1, startPage + 1);
        return std::clamp(target * pageLength, lo, hi);
    };
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    const Point offset = contentOffset();
    return {axis(offset.x, dragStartOffset_.x, velocity.x, page.width, lo.x, hi.x),
            axis(offset.y, dragStartOffset_.y, velocity.y, page.height, lo.y, hi.y)};
}

void ScrollView::endDrag(Point velocity) {
    if (!dragging_) return;
    const auto keep = weak_from_this().lock();
    // Sideways drift on a vertical list must not count towards the fling speed.
    if (!canScrollHorizontally()) velocity.x = 0;
    if (!canScrollVertically()) velocity.y = 0;
    const Point offset = contentOffset();
    const Point clamped = clampedOffset(offset);
    const bool outside = std::abs(clamped.x - offset.x) > offsetEpsilon || std::abs(clamped.y - offset.y) > offsetEpsilon;
    // The rate is per millisecond, so its logarithm times 1000 is the decay per second, a negative
    // number. A rate of 0.998 gives about -2.0.
    const double decay = 1000 * std::log(decelerationRate_);
    // Without a fling or paging the content settles at the nearest allowed offset, which brings an
    // overpulled edge back.
    Point target = clamped;
    bool decays = false;
    if (pagingEnabled_) {
        target = pagedTarget(velocity);
    } else if (!outside && std::hypot(velocity.x, velocity.y) >= minimumFlingSpeed) {
        // Where an exponential slowdown from this velocity ends: 1000 points per second at a decay
        // of -2.002 travels about 499.5 points. Unless clamping shortens the way, motionFrame then
        // starts at exactly the lift-off speed.
        target = clampedOffset({offset.x - velocity.x / decay, offset.y - velocity.y / decay});
        decays = true;
    }
    if (auto d = delegate()) {
        d->scrollViewWillEndDragging(*this, velocity, target);
        // Clamped again because the delegate may have chosen another target, possibly outside the
        // content.
        target = clampedOffset(target);
    }
    dismissKeyboardInteractively(true, velocity);
    // Cleared before the delegate hears of the end, so that it sees a scroll view no longer
    // dragged.
    dragging_ = false;
    const bool willDecelerate = std::abs(target.x - offset.x) > restDistance || std::abs(target.y - offset.y) > restDistance;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
    if (!willDecelerate) {
        changeOffset(target);
        // changeOffset returns early when the offset already matches, so the indicators are
        // refreshed here to hide them.
        updateIndicators();
        return;
    }
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    decayConstant_ = decay;
    startMotion(Motion::Decelerating, target, scrollAnimationDuration, decays);
}

void ScrollView::checkRefreshTrigger() {
    if (!refreshControl_) return;
    // The refresh room is left out. With a top inset of 20, an offset of -100 is a pull of 80,
    // which reaches the trigger.
    const double pulled = -(contentOffset().y + systemInsetWithoutRefresh().top + contentInset_.top);
    refreshControl_->setPullProgress(std::clamp(pulled / RefreshControl::triggerDistance, 0.0, 1.0));
    if (dragging_ && !refreshTriggeredThisDrag_ && !refreshControl_->isRefreshing() &&
        pulled >= RefreshControl::triggerDistance && refreshControl_->isEnabled()) {
        // Holds until the next beginDrag, so a refresh that ends while the finger is still down
        // does not start again. It is set before the targets run.
        refreshTriggeredThisDrag_ = true;
        refreshControl_->triggerByUser();
    }
}

void ScrollView::dismissKeyboardInteractively(bool lifting, Point velocity) {
    if (keyboardDismissMode_ != KeyboardDismissMode::Interactive) return;
    Keyboard& keyboard = Keyboard::shared();
    Window* w = window();
    if (!w || !keyboard.isVisible()) return;
    const Point finger = pan_->locationIn(nullptr);
    const bool onKeyboard = finger.y >= keyboard.frame().minY();
    // "Down" is down the screen, whichever way this view is turned: the finger's speed (the
    // content's, reversed) seen in the window.
    const Point origin = convertPointTo({0, 0}, nullptr);
    // Converting a point also adds this view's position in the window; subtracting the converted
    // origin leaves the direction and speed alone.
    const Point fingerSpeed = convertPointTo({-velocity.x, -velocity.y}, nullptr);
    const bool flungDown = fingerSpeed.y - origin.y > minimumFlingSpeed * 10;
    if (lifting && (onKeyboard || flungDown)) endEditing(*w, true);
}

// Drives a whole drag through the same three steps as a finger. The release velocity is the travel
// over the duration: 300 points in 0.25 seconds is 1200 points per second, negated for the
// content. A duration of zero or less releases at rest.
void ScrollView::performDrag(Point translation, int steps, double duration) {
    steps = std::max(steps, 1);
    const auto keep = weak_from_this().lock();
    beginDrag();
    for (int i = 1; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        moveDrag({translation.x * f, translation.y * f});
    }
    const double step = duration / steps;
    const Point velocity = step > 0 ? Point{-translation.x / steps / step, -translation.y / steps / step} : Point{};
    Point v = velocity;
    if (!canScrollHorizontally()) v.x = 0;
    if (!canScrollVertically()) v.y = 0;
    endDrag(v);
}

bool ScrollView::performPullToRefresh() {
    if (!refreshControl_ || !refreshControl_->isEnabled() || refreshControl_->isRefreshing()) return false;
    // The finger travel that, rubber-banded, pulls the content a little past the trigger.
    const double dimension = bounds().size.height;
    const double wanted = RefreshControl::triggerDistance + 1;
    // The rubber-band formula solved for the finger's travel. In a 600-point view, 81 points of
    // pull need about 170 of travel. A view no higher than 81 points can never be pulled that far,
    // and the formula would divide by zero or turn negative, so a plain long drag is used.
    const double travel = wanted < dimension ? dimension / rubberBandFactor * (1 / (1 - wanted / dimension) - 1)
                                             : 3 * dimension;
    const double toTop = contentOffset().y - minimumContentOffset().y;
    // Scrolled content must first travel back to its top edge before any of the movement counts as
    // a pull.
    performDrag({0, std::max(0.0, toTop) + travel});
    return refreshControl_->isRefreshing();
}

bool ScrollView::scrollByWheel(Point delta) {
    if (!scrollEnabled_) return false;
    const Point from = contentOffset();
    Point to = from;
    if (canScrollHorizontally()) to.x += delta.x;
    if (canScrollVertically()) to.y += delta.y;
    // A wheel stops at the edges without rubber-banding, as no release would bring the content
    // back.
    to = clampedOffset(to);
    // False tells the caller that nothing moved, as at the end of the content.
    if (std::abs(to.x - from.x) < offsetEpsilon && std::abs(to.y - from.y) < offsetEpsilon) return false;
    setContentOffset(to);
    return true;
}

// ---- motion along the clock ---------------------------------------------------------------------

void ScrollView::startMotion(Motion kind, Point target, double duration, bool decelerate) {
    motion_ = kind;
    motionFrom_ = contentOffset();
    motionTo_ = target;
    motionStart_ = now();
    motionDuration_ = duration;
    motionDecays_ = decelerate;
    if (link_) {
        // Released on the next turn of the run loop, never inside its own frame callback.
        auto old = std::move(link_);
        old->setPaused(true);
        core::DispatchQueue::main().async([old] { old->invalidate(); });
    }
    // Each motion gets a new link, tied to the view by a weak pointer so that the link does not
    // keep it alive.
    std::weak_ptr<View> weak = weak_from_this();
    link_ = core::DisplayLink::make(weak, [this](core::DisplayLink&) { motionFrame(); });
    link_->addToRunLoop();
    updateIndicators();
}

void ScrollView::motionFrame() {
    if (motion_ == Motion::None) return;
    const auto keep = weak_from_this().lock();
    const double t = now() - motionStart_;
    Point next;
    bool done = false;
    if (motionDecays_) {
        // Position follows from the time elapsed, not from the previous frame, so dropped frames
        // do not change the path. At a decay of -2.002, a 499.5-point fling is within half a point
        // after about 3.4 seconds.
        const double f = 1 - std::exp(decayConstant_ * t);
        next = {motionFrom_.x + (motionTo_.x - motionFrom_.x) * f, motionFrom_.y + (motionTo_.y - motionFrom_.y) * f};
        done = std::abs(motionTo_.x - next.x) < restDistance && std::abs(motionTo_.y - next.y) < restDistance;
    } else {
        const double u = motionDuration_ > 0 ? std::min(1.0, t / motionDuration_) : 1.0;
        const double f = motion_ == Motion::Animating ? easeInOut(u) : easeOutCubic(u);
        next = {motionFrom_.x + (motionTo_.x - motionFrom_.x) * f, motionFrom_.y + (motionTo_.y - motionFrom_.y) * f};
        done = u >= 1;
    }
    if (done) {
        // The curve comes close to the target without reaching it; finishMotion sets it exactly.
        finishMotion(true);
        return;
    }
    changeOffset(next);
}

void ScrollView::finishMotion(bool arrived) {
    const Motion kind = motion_;
    // Cleared first, so callbacks from the last move see no motion and the indicators hide. The
    // kind is kept in a local to choose the right end callback.
    motion_ = Motion::None;
    if (link_) {
        auto old = std::move(link_);
        old->setPaused(true);
        core::DispatchQueue::main().async([old] { old->invalidate(); });
    }
    if (!arrived) {
        updateIndicators();
        return;
    }
    // Reached only on arrival; an interrupted motion leaves the content where it is and sends no
    // end callback.
    changeOffset(motionTo_);
    updateIndicators();
    if (auto d = delegate()) {
        if (kind == Motion::Decelerating) d->scrollViewDidEndDecelerating(*this);
        else if (kind == Motion::Animating) d->scrollViewDidEndScrollingAnimation(*this);
    }
}

// Moves the content's numbering under the view without counting as a scroll: if 40 points are
// added above, a shift of 40 keeps the same content in sight. The drag and motion anchors move
// too, or the next frame would jump back. Setting the bounds directly skips the scroll callback.
void ScrollView::shiftContent(double dy) {
    if (dy == 0) return;
    dragStartOffset_.y += dy;
    motionFrom_.y += dy;
    motionTo_.y += dy;
    const Rect b = bounds();
    setBounds(Rect(Point{b.origin.x, b.origin.y + dy}, b.size));
}

void ScrollView::stopScrolling() {
    if (motion_ != Motion::None) finishMotion(false);
}

void ScrollView::changeOffset(Point offset) {
    const Rect b = bounds();
    // An unchanged offset stops here, so the delegate is not told of scrolls that did not happen
    // and layout is not asked for again.
    if (b.origin == offset) return;
    setBounds(Rect(offset, b.size));
    contentOffsetDidChange();
    setNeedsLayout();
    updateIndicators();
    if (refreshControl_) {
        refreshControl_->setNeedsLayout();
        // During a drag, checkRefreshTrigger sets the progress after each move.
        if (!dragging_) {
            const double pulled = -(offset.y + systemInsetWithoutRefresh().top + contentInset_.top);
            refreshControl_->setPullProgress(std::clamp(pulled / RefreshControl::triggerDistance, 0.0, 1.0));
        }
    }
    // Told last, when the bounds and indicators already show the new offset; the delegate may
    // scroll again from here.
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// ---- layout -------------------------------------------------------------------------------------

void ScrollView::updateContentInsetAdjustment() {
    if (adjustedContentInset() != lastAdjustedInset_) adjustedInsetMaybeChanged();
}

void ScrollView::layoutSubviews() {
    // First, because safe area or bounds may have changed since the last layout and the offset
    // used below depends on the insets.
    updateContentInsetAdjustment();
    if (refreshControl_) {
        const double top = systemInsetWithoutRefresh().top + contentInset_.top;
        const double pulled = std::max(0.0, -(contentOffset().y + top));
        // The control's bottom edge stays at content y 0 and it grows upward with the pull: 160
        // points pulled gives a frame from -160 to 0, while 40 keeps the normal height of 60.
        const double height = std::max(RefreshControl::height, pulled);
        refreshControl_->setFrame({0, -height, bounds().size.width, height});
    }
    updateIndicators();
}

void ScrollView::updateIndicators() {
    const bool moving = dragging_ || motion_ != Motion::None;
    const Rect b = bounds();
    const Size content = contentSize();
    const EdgeInsets inset = adjustedContentInset();
    auto place = [&](View& bar, bool shows, bool vertical) {
        const double visible = vertical ? b.size.height : b.size.width;
        const double total = vertical ? content.height + inset.top + inset.bottom : content.width + inset.left + inset.right;
        // Bars show only during a drag or motion, and only when the content with its insets
        // exceeds the view.
        const bool show = shows && moving && total > visible + offsetEpsilon;
        bar.setHidden(!show);
        if (!show) return;
        const double track = visible - 2 * indicatorInset;
        // The bar's share of the track is the visible share of the content, with a least length of
        // 36. With 600 of 2400 points visible, the track is 594 and the bar 148.5.
        const double length = std::max(indicatorThickness * 12, track * visible / total);
        const double start = vertical ? b.origin.y + inset.top : b.origin.x + inset.left;
        // Adding the inset makes the top edge 0. In the same example, 900 points down of the 1800
        // possible is 0.5, which puts the bar at 3 + 445.5 * 0.5 = 225.75. Overpulling is clamped,
        // so the bar stays on its track.
        const double progress = std::clamp(start / std::max(1.0, total - visible), 0.0, 1.0);
        const double along = indicatorInset + (track - length) * progress;
        if (vertical) {
            bar.setFrame({b.origin.x + b.size.width - indicatorThickness - indicatorInset, b.origin.y + along,
                          indicatorThickness, length});
        } else {
            bar.setFrame({b.origin.x + along, b.origin.y + b.size.height - indicatorThickness - indicatorInset, length,
                          indicatorThickness});
        }
        if (subviews().back().get() != &bar) bringSubviewToFront(&bar);
    };
    place(*verticalIndicator_, showsVertical_, true);
    place(*horizontalIndicator_, showsHorizontal_, false);
}

} // namespace ui
