#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layout/AnchorKinds.h"

namespace ui {

class ConstraintMaker;
class Event;
class GestureRecognizer;
class GraphicsContext;
class LayoutConstraint;
class LayoutDimension;
class LayoutGuide;
class Window;
struct ViewLayoutState;
// Frees the layout room's per-view state; defined with ViewLayoutState.
struct ViewLayoutStateDeleter {
    void operator()(ViewLayoutState* state) const;
};

enum class LayoutAxis { Horizontal, Vertical };

enum class AutoresizingMask : unsigned {
    None = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};
constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return static_cast<AutoresizingMask>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr AutoresizingMask operator&(AutoresizingMask a, AutoresizingMask b) {
    return static_cast<AutoresizingMask>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool any(AutoresizingMask m) { return static_cast<unsigned>(m) != 0; }

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw,
    Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight
};

// Options of View::animate and View::transition (bit flags). A property that is already moving
// always starts its new animation from where it is drawn, so BeginFromCurrentState is implied.
struct AnimationOptions {
    enum : unsigned {
        None = 0,
        AllowUserInteraction = 1u << 1,
        BeginFromCurrentState = 1u << 2,
        Repeat = 1u << 3,
        Autoreverse = 1u << 4,
        CurveEaseInOut = 0u << 16, // the default
        CurveEaseIn = 1u << 16,
        CurveEaseOut = 2u << 16,
        CurveLinear = 3u << 16,
        TransitionNone = 0u << 20,
        TransitionCrossDissolve = 5u << 20,
    };
};

// A rectangle of the screen: geometry, appearance, a place in the tree, hit testing and drawing.
// Views live in std::shared_ptr (make them with std::make_shared); a view owns its subviews and
// knows its superview and window without owning them. Each view is backed by a layer whose
// sublayers include its subviews' layers, so a sublayer inserted at index 0 lies behind every
// subview.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Layer& layer() const { return *layer_; }
    const std::shared_ptr<Layer>& layerPtr() const { return layer_; }

    // ---- Geometry ----------------------------------------------------------------------------
    // frame is in the superview's coordinates; with a transform it is the bounding box of the
    // transformed bounds. bounds' origin shifts the content (scrolling).
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const;
    void setBounds(const Rect& bounds);
    Point center() const;
    void setCenter(Point center);
    // Applied about the centre.
    AffineTransform transform() const;
    void setTransform(const AffineTransform& transform);

    Point convertPointTo(Point p, const View* view) const;   // nullptr: window coordinates
    Point convertPointFrom(Point p, const View* view) const;
    Rect convertRectTo(const Rect& r, const View* view) const;
    Rect convertRectFrom(const Rect& r, const View* view) const;

    // ---- Appearance --------------------------------------------------------------------------
    double alpha() const;
    void setAlpha(double alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    std::optional<Color> backgroundColor() const;
    void setBackgroundColor(std::optional<Color> color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // The view's own tint, else its superview's, else system blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    virtual void tintColorDidChange();
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    UserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
    void setOverrideUserInterfaceStyle(UserInterfaceStyle style);
    // The override, else the superview's style, else the window's default, else Light.
    UserInterfaceStyle effectiveUserInterfaceStyle() const;

    // ---- Identity and accessibility ----------------------------------------------------------
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with `tag`.
    View* viewWithTag(int tag);
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    bool isAccessibilityElement() const { return accessibilityElement_; }
    void setIsAccessibilityElement(bool value) { accessibilityElement_ = value; }

    // ---- Hierarchy ---------------------------------------------------------------------------
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }
    Window* window() const { return window_; }
    // A view already elsewhere moves here. Adding a view to itself or to its own descendant is refused.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index); // index clamped to the count
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void exchangeSubview(std::size_t index1, std::size_t index2);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    // True for the view itself and for any view below it.
    bool isDescendant(const View* ancestor) const;

    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(Window* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // ---- Interaction -------------------------------------------------------------------------
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    // The deepest visible, interactive view under `point` (in this view's coordinates), front
    // subviews first; nullptr when the point lies outside this view (pointInside) or this view is
    // hidden, nearly transparent (alpha < 0.01), not interactive, or running a View::animate
    // animation without AllowUserInteraction. As on the phone, a subview sticking out of its
    // superview cannot be hit outside the superview, clipping or not.
    virtual View* hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    // Makes the first responder at or below this view resign (asked first unless `force`); true
    // when nothing below is left focused. Defined with the responders; the two-argument form is
    // the free ui::endEditing, so views may call it unqualified.
    bool endEditing(bool force);
    static bool endEditing(View& view, bool force);

    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);

    // ---- Drawing -----------------------------------------------------------------------------
    // Draws the view's own content in its bounds' coordinates; the default draws nothing.
    virtual void draw(GraphicsContext& context, const Rect& rect);
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);

    // ---- Animation ---------------------------------------------------------------------------
    using Changes = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    // Changes of frame, bounds, center, transform, alpha and backgroundColor made inside `changes`
    // (also by a layout pass run there) take effect at once and are drawn moving there along the
    // clock. `completion` runs once on the main queue: finished at the end, unfinished when the
    // animations were replaced, removed, or their view left its window.
    static void animate(double duration, double delay, unsigned options, const Changes& changes,
                        Completion completion = nullptr);
    static void animate(double duration, const Changes& changes, Completion completion = nullptr);
    // A damped spring: dampingRatio 1 settles without overshoot, smaller values oscillate;
    // velocity is the starting speed in whole distances per second.
    static void animateWithSpring(double duration, double delay, double dampingRatio, double velocity,
                                  unsigned options, const Changes& changes, Completion completion = nullptr);
    static void performWithoutAnimation(const Changes& changes);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    // Runs `changes` at once and cross-dissolves `view`'s drawing from the old look to the new one
    // (TransitionCrossDissolve; without a transition option only the timing runs).
    static void transition(View& view, double duration, unsigned options, const Changes& changes,
                           Completion completion = nullptr);
    // Stops every animation of this view's layer, unfinished.
    void removeAllAnimations();

    // ---- Auto Layout --------------------------------------------------------------------------
    // Declared here, defined in platform/ui/layout/. Anchors and the constraint maker are
    // complete types in platform/ui/layout/Anchors.h and ConstraintMaker.h.
    bool translatesAutoresizingMaskIntoConstraints() const;
    void setTranslatesAutoresizingMaskIntoConstraints(bool value);
    AutoresizingMask autoresizingMask() const;
    void setAutoresizingMask(AutoresizingMask mask);
    LayoutXAxisAnchor leadingAnchor(); LayoutXAxisAnchor trailingAnchor();
    LayoutXAxisAnchor leftAnchor();    LayoutXAxisAnchor rightAnchor();
    LayoutXAxisAnchor centerXAnchor();
    LayoutYAxisAnchor topAnchor();     LayoutYAxisAnchor bottomAnchor();
    LayoutYAxisAnchor centerYAnchor(); LayoutYAxisAnchor firstBaselineAnchor(); LayoutYAxisAnchor lastBaselineAnchor();
    LayoutDimension widthAnchor();     LayoutDimension heightAnchor();
    LayoutGuide& safeAreaLayoutGuide();
    LayoutGuide& layoutMarginsGuide();
    EdgeInsets layoutMargins() const; void setLayoutMargins(EdgeInsets margins);
    EdgeInsets safeAreaInsets() const;
    static constexpr double noIntrinsicMetric = -1;
    virtual Size intrinsicContentSize() const;          // default {noIntrinsicMetric, noIntrinsicMetric}
    void invalidateIntrinsicContentSize();
    float contentHuggingPriority(LayoutAxis axis) const;          // default 250
    void setContentHuggingPriority(float priority, LayoutAxis axis);
    float contentCompressionResistancePriority(LayoutAxis axis) const; // default 750
    void setContentCompressionResistancePriority(float priority, LayoutAxis axis);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const;
    void addConstraint(std::shared_ptr<LayoutConstraint> c);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& c);
    ConstraintMaker snp();                                // makeConstraints/updateConstraints/remakeConstraints
    void setNeedsLayout();
    void layoutIfNeeded();                                // solves the window's constraints, applies frames, calls layoutSubviews
    virtual void layoutSubviews();                        // default: nothing beyond the engine's frames
    virtual Size sizeThatFits(Size size) const;           // default: current bounds size
    Size systemLayoutSizeFitting(Size target) const;
    void setNeedsUpdateConstraints(); virtual void updateConstraints();
    void updateConstraintsIfNeeded();
    bool needsLayout() const;
    // For views whose height depends on their width (wrapping text): the size at `width`. The
    // layout pass asks again once the width is solved. Default: intrinsicContentSize().
    virtual Size intrinsicContentSizeForWidth(double width) const;
    // Text baselines as distances from the top and from the bottom; without one the bottom edge
    // stands in for the baseline anchors.
    virtual std::optional<double> firstBaselineOffsetFromTop() const;
    virtual std::optional<double> lastBaselineOffsetFromBottom() const;
    static constexpr Size layoutFittingCompressedSize{0, 0};
    // The size the view's constraints give it near `target`: per axis, priority 1000 holds the
    // target and lower priorities let the constraints decide (50 shrinks to the smallest they allow,
    // as the one-argument form does on both axes).
    Size systemLayoutSizeFitting(Size target, float horizontalFittingPriority, float verticalFittingPriority) const;
    // Extra guides (spacers, a scrolling view's content and frame guides) owned by this view.
    void addLayoutGuide(std::shared_ptr<LayoutGuide> guide);
    void removeLayoutGuide(const LayoutGuide* guide);
    const std::vector<std::shared_ptr<LayoutGuide>>& layoutGuides() const;
    // Called by View on `this` right after it joined a superview or left one; `oldSuperview` is
    // the one it left (nullptr when it had none). Constraints that tie the moved subtree to views
    // outside its new place are dropped here.
    void layoutDidChangeHierarchy(View* oldSuperview);
    // The layout room's record of this view (made on first use).
    ViewLayoutState& layoutState() const;
  private:
    // Made on first use by the layout room's code (also from const members).
    mutable std::unique_ptr<ViewLayoutState, ViewLayoutStateDeleter> layoutState_;

  protected:
    // For views backed by a special layer (a gradient, a shape...).
    explicit View(std::shared_ptr<Layer> layer);

  private:
    friend class Window;
    // Property changes made while an animation block runs become animations.
    void animateChange(const char* keyPath, AnimatableValue from, AnimatableValue to);
    bool isAnimatingWithoutInteraction() const;
    void setWindowRecursively(Window* window);
    void propagateTintChange();
    void attachSubview(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview();
    std::size_t indexOfSubview(const View* view) const;

    std::shared_ptr<Layer> layer_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::optional<Color> tintColor_;
    UserInterfaceStyle overrideStyle_ = UserInterfaceStyle::Unspecified;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    int tag_ = 0;
    std::string accessibilityIdentifier_;
    std::string accessibilityLabel_;
    bool accessibilityElement_ = false;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool opaque_ = true;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

} // namespace ui
