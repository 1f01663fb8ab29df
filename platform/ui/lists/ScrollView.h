#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/views/View.h"

namespace core {
class DisplayLink;
}

namespace ui {

class PanGestureRecognizer;
class RefreshControl;
class ScrollView;

enum class ScrollViewKeyboardDismissMode {
    None,
    // The keyboard goes as soon as a drag begins.
    OnDrag,
    // The keyboard follows the finger: a drag that reaches it and lifts there (or moving down)
    // dismisses it.
    Interactive,
};

// Which safe-area insets join the content inset.
enum class ScrollViewContentInsetAdjustmentBehavior {
    // Top and bottom always; left and right when the content scrolls sideways.
    Automatic,
    // Only the axes the content scrolls along (or always bounces along).
    ScrollableAxes,
    Never,
    Always,
};

// Everything optional: override what you need. Velocities are in points per second of content
// movement (positive: the offset grows).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset: drags, deceleration, animation and code.
    virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
    // As the finger lifts: where the content will come to rest, which the delegate may move.
    virtual void scrollViewWillEndDragging(ScrollView& /*scrollView*/, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView& /*scrollView*/, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
    // After setContentOffset(_, true) or scrollRectToVisible(_, true) arrived.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidChangeAdjustedContentInset(ScrollView& /*scrollView*/) {}
};

// A view whose content is larger than itself and moves under a finger. The content offset is the
// bounds' origin: subviews keep their frames in content coordinates while the visible part moves.
// Dragging goes through the view's pan gesture recognizer (so a drag delivered by the event
// dispatcher scrolls it); on lift-off the content decelerates, pages or springs back along the
// clock. Content laid out with Auto Layout sets contentSize itself: pin it to contentLayoutGuide
// or to the scroll view's own edges (which mean the content's edges here, as on the phone) and
// give it a width or height from frameLayoutGuide or the scroll view's width/height.
class ScrollView : public View {
public:
    using KeyboardDismissMode = ScrollViewKeyboardDismissMode;
    using ContentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustmentBehavior;

    // Speed kept per millisecond while decelerating.
    static constexpr double decelerationRateNormal = 0.998;
    static constexpr double decelerationRateFast = 0.99;
    // Duration of setContentOffset(_, true), paging and springing back.
    static constexpr double scrollAnimationDuration = 0.3;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    // ---- Content ----------------------------------------------------------------------------
    Point contentOffset() const { return bounds().origin; }
    // Moves the visible part at once (no limits applied) and tells the delegate.
    void setContentOffset(Point offset);
    // Animated: moves there along the clock with didScroll on every frame, then
    // didEndScrollingAnimation.
    void setContentOffset(Point offset, bool animated);
    // The explicit size, or what the content's constraints give contentLayoutGuide after layout.
    Size contentSize() const;
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets);
    // contentInset plus the safe-area insets the behaviour lets in, plus a refreshing control.
    EdgeInsets adjustedContentInset() const;
    ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return adjustmentBehavior_; }
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior behavior);
    // The offsets the content rests between.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    LayoutGuide& contentLayoutGuide() const { return *contentGuide_; }
    LayoutGuide& frameLayoutGuide() const { return *frameGuide_; }

    // Scrolls the least distance that shows `rect` (content coordinates), within the limits.
    void scrollRectToVisible(const Rect& rect, bool animated);

    // ---- Behaviour --------------------------------------------------------------------------
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return bounces_; }
    void setBounces(bool value) { bounces_ = value; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool value) { alwaysBounceVertical_ = value; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool value) { alwaysBounceHorizontal_ = value; }
    // Rests only on multiples of the bounds' size.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool value) { pagingEnabled_ = value; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);
    KeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(KeyboardDismissMode mode) { keyboardDismissMode_ = mode; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool value);
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool value);
    // The indicators (thin bars shown while the content moves); hidden at rest.
    View& verticalScrollIndicator() const { return *verticalIndicator_; }
    View& horizontalScrollIndicator() const { return *horizontalIndicator_; }

    // ---- State ------------------------------------------------------------------------------
    // True from touch-down on scrolling content (a drag under way) until lift-off.
    bool isTracking() const { return dragging_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }
    PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }

    // ---- Pull to refresh ----------------------------------------------------------------------
    RefreshControl* refreshControl() const { return refreshControl_.get(); }
    // Installs the control above the content and lets the content always bounce vertically.
    void setRefreshControl(std::shared_ptr<RefreshControl> control);

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    // ---- Scripted input ---------------------------------------------------------------------
    // A finger dragging the content by `translation` (finger movement: negative y scrolls down)
    // in `steps` moves over `duration` seconds and lifting, through the same path a real drag
    // takes (delegate calls, rubber band, refresh, deceleration from the last move's speed). The
    // clock is not moved: advance it to let deceleration run.
    void performDrag(Point translation, int steps = 10, double duration = 0.2);
    // Pulls the content down from where it is just far enough past the top for the refresh
    // control to start, and lets go. True when the control is refreshing afterwards.
    bool performPullToRefresh();
    // A wheel or touchpad: moves by `delta` within the limits, telling the delegate didScroll.
    // False when the content could not move that way.
    bool scrollByWheel(Point delta);

    // Stops deceleration or a scrolling animation where it is.
    void stopScrolling();

    void layoutSubviews() override;

protected:
    // Subclasses place their content for the visible part here; called after each offset change.
    virtual void contentOffsetDidChange() {}
    // Whether a drag can move the content along each axis.
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    // Takes in a change of the adjusted inset (safe area, size) before a subclass places content
    // for the visible part; layoutSubviews does it too.
    void updateContentInsetAdjustment();
    // True while the touch under way began by stopping moving content: such a tap only stops it.
    bool touchStoppedScrolling() const { return touchStoppedScrolling_; }
    // Content above the visible part grew or shrank by `dy` (rows measured as they came into
    // view): moves the offset, the drag and any motion along so what is shown stays put.
    void shiftContent(double dy);

private:
    enum class Motion { None, Decelerating, Animating };
    class Pan;
    class PanDelegate;
    friend class PanDelegate;
    friend class RefreshControl;

    void init();
    void handlePan();
    void beginDrag();
    void moveDrag(Point translation);
    void endDrag(Point velocity);
    Point rubberBanded(Point raw) const;
    Point clampedOffset(Point offset) const;
    Point pagedTarget(Point velocity) const;
    // Eased motion from the current offset to `target`; `decelerate` uses the decay curve.
    void startMotion(Motion kind, Point target, double duration, bool decelerate);
    void motionFrame();
    void finishMotion(bool arrived);
    void changeOffset(Point offset);
    // Compares with the inset last seen; content resting at the old top follows to the new one.
    void adjustedInsetMaybeChanged();
    void updateIndicators();
    void checkRefreshTrigger();
    void dismissKeyboardInteractively(bool lifting, Point velocity);
    bool contentSizeFromConstraints() const;
    EdgeInsets systemInsetWithoutRefresh() const;

    std::shared_ptr<LayoutGuide> contentGuide_;
    std::shared_ptr<LayoutGuide> frameGuide_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PanDelegate> panDelegate_;
    std::shared_ptr<View> verticalIndicator_;
    std::shared_ptr<View> horizontalIndicator_;
    std::shared_ptr<RefreshControl> refreshControl_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets lastAdjustedInset_;
    ContentInsetAdjustmentBehavior adjustmentBehavior_ = ContentInsetAdjustmentBehavior::Automatic;
    KeyboardDismissMode keyboardDismissMode_ = KeyboardDismissMode::None;
    double decelerationRate_ = decelerationRateNormal;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;

    // The drag under way.
    bool dragging_ = false;
    Point dragStartOffset_;
    bool refreshTriggeredThisDrag_ = false;
    bool touchStoppedScrolling_ = false;

    // Deceleration, paging, springing back or a programmatic animation.
    Motion motion_ = Motion::None;
    Point motionFrom_;
    Point motionTo_;
    double motionStart_ = 0;
    double motionDuration_ = 0;
    bool motionDecays_ = false;
    double decayConstant_ = 0;
    std::shared_ptr<core::DisplayLink> link_;
};

} // namespace ui
