#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/animation/AnimatableValue.h"
#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/Color.h"

namespace ui {

class Animation;
class Image;
class View;

// How `contents` fills the bounds.
enum class ContentsGravity {
    Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight,
    Resize, ResizeAspect, ResizeAspectFill
};

// A node of the tree the renderer draws. Layers live in std::shared_ptr (make them with make() or
// std::make_shared); a layer owns its sublayers and knows its superlayer and, for a view's own
// layer, its view (non-owning).
//
// Every property here is the model value. Animations never change it: presentation() answers a
// copy with the animated values at the current clock instant, which is what the renderer draws.
// Setting a property never animates implicitly.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> make();
    Layer();
    virtual ~Layer();
    Layer& operator=(const Layer&) = delete;

    // ---- Tree ------------------------------------------------------------------------------
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }
    // A layer already elsewhere in a tree is moved. Adding a layer to itself or to one of its own
    // descendants is refused (it would make a cycle).
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index); // index clamped to the count
    void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling);
    void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling);
    void replaceSublayer(const Layer* old, std::shared_ptr<Layer> replacement);
    void removeFromSuperlayer();
    bool isDescendant(const Layer* ancestor) const;
    // The view this layer backs, if any.
    View* delegateView() const { return delegateView_; }

    // ---- Geometry ---------------------------------------------------------------------------
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point position() const { return position_; }
    void setPosition(Point position);
    Point anchorPoint() const { return anchorPoint_; } // unit coordinates, default (0.5, 0.5)
    void setAnchorPoint(Point anchor);
    // The bounding box of the transformed bounds in the superlayer; setting it sets bounds size
    // and position as if the transform were the identity.
    Rect frame() const;
    void setFrame(const Rect& frame);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);

    // Maps from this layer's coordinates into `layer`'s (nullptr: the root of this tree).
    Point convertPointTo(Point p, const Layer* layer) const;
    Point convertPointFrom(Point p, const Layer* layer) const;
    Rect convertRectTo(const Rect& r, const Layer* layer) const;
    Rect convertRectFrom(const Rect& r, const Layer* layer) const;
    // This layer's coordinates to its superlayer's, and the whole chain to the root.
    AffineTransform transformToSuperlayer() const;
    AffineTransform transformToRoot() const;

    // ---- Appearance -------------------------------------------------------------------------
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    unsigned maskedCorners() const { return maskedCorners_; } // RectCorner bits, default all
    void setMaskedCorners(unsigned corners);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);

    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    double shadowOpacity() const { return shadowOpacity_; } // default 0: no shadow
    void setShadowOpacity(double opacity);
    Size shadowOffset() const { return shadowOffset_; } // default (0, -3)
    void setShadowOffset(Size offset);
    double shadowRadius() const { return shadowRadius_; } // default 3
    void setShadowRadius(double radius);
    const std::optional<BezierPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<BezierPath> path);

    const std::shared_ptr<Image>& contents() const { return contents_; }
    void setContents(std::shared_ptr<Image> image);
    ContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentsGravity gravity);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale);

    // The mask's opacity gates this layer's drawing; it is drawn in this layer's coordinates.
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);

    const std::string& name() const { return name_; }
    void setName(std::string name);

    // How far a cross-dissolve of this layer's content has come (1 = none running). A transition
    // animates it from 0 to 1; the renderer blends the previous rendering of the layer with the
    // new one by it.
    double transitionProgress() const { return transitionProgress_; }
    void setTransitionProgress(double progress);
    // The look the layer had when its running cross-dissolve began, faded out over the new
    // drawing while transitionProgress() < 1; none outside a transition.
    const std::shared_ptr<Image>& transitionSnapshot() const { return transitionSnapshot_; }
    void setTransitionSnapshot(std::shared_ptr<Image> image);
    // Draws a layer's tree as it looks now into an image. The renderer installs it at start-up
    // (LayerRenderer::install); a cross-dissolve without one is a programming error and aborts.
    using SnapshotMaker = std::shared_ptr<Image> (*)(const Layer& layer);
    static void setSnapshotMaker(SnapshotMaker maker);
    static SnapshotMaker snapshotMaker();

    // The style this layer's dynamic colours resolve in: its view's, or its nearest view-backed
    // ancestor's, else Light.
    UserInterfaceStyle effectiveUserInterfaceStyle() const;

    // ---- Drawing ----------------------------------------------------------------------------
    bool needsDisplay() const { return needsDisplay_; }
    void setNeedsDisplay();
    // The renderer calls this once it has drawn the layer's content again.
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // Bumped by every change of any layer anywhere (property, tree, animation): a host compares it
    // with the value of its last frame to know whether to draw again.
    static std::uint64_t changeGeneration();

    // ---- Animation --------------------------------------------------------------------------
    // Adds a copy of `animation` under `key`, replacing (and stopping, unfinished) one already there.
    // An animation with beginTime 0 starts now. An empty key gives the animation a key of its own.
    void add(const Animation& animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<const Animation> animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }
    // True when this layer or one below it has an animation still changing what is drawn.
    bool hasRunningAnimationsInTree() const;
    // True for layers whose drawing moves with the clock by itself (an emitter giving off particles).
    virtual bool changesOverTime() const { return false; }
    // Stops every animation in this layer's tree unfinished (a view that left its window).
    void removeAllAnimationsInTree();

    // The values drawn now. Without animations this is the layer itself.
    std::shared_ptr<const Layer> presentation() const;

    // Animatable key paths: "position", "position.x", "position.y", "bounds", "bounds.size",
    // "opacity", "transform", "transform.scale", "transform.scale.x", "transform.scale.y",
    // "transform.rotation", "transform.rotation.z", "transform.translation.x",
    // "transform.translation.y", "backgroundColor", "cornerRadius", "borderWidth", "borderColor",
    // "shadowOpacity", "shadowRadius", "shadowOffset", "zPosition", "transitionProgress"; subclasses
    // add their own.
    virtual std::optional<AnimatableValue> valueForKeyPath(std::string_view keyPath) const;
    // Sets a key path from an animation value; false for an unknown key path or a value of the wrong kind.
    virtual bool setValueForKeyPath(std::string_view keyPath, const AnimatableValue& value);

protected:
    // Copies the properties only: no tree links, no animations.
    Layer(const Layer& other);
    // A property-only copy of the concrete layer; each subclass answers its own type.
    virtual std::shared_ptr<Layer> copyProperties() const;
    void didChange();

private:
    friend class View;
    struct ActiveAnimation;

    void insertAt(std::shared_ptr<Layer> layer, std::size_t index);
    void detachFromSuperlayer();
    void scheduleEnd(ActiveAnimation& active);
    void animationEnded(std::uint64_t serial);
    void stopAnimation(ActiveAnimation& active, bool finished);

    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    View* delegateView_ = nullptr;

    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    AffineTransform transform_;
    double zPosition_ = 0;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<Color> backgroundColor_;
    double cornerRadius_ = 0;
    unsigned maskedCorners_ = RectCorner::AllCorners;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<BezierPath> shadowPath_;
    std::shared_ptr<Image> contents_;
    ContentsGravity contentsGravity_ = ContentsGravity::Resize;
    double contentsScale_ = 1;
    std::shared_ptr<Layer> mask_;
    std::string name_;
    double transitionProgress_ = 1;
    std::shared_ptr<Image> transitionSnapshot_;
    bool needsDisplay_ = true;

    struct ActiveAnimation {
        std::string key;
        std::shared_ptr<Animation> animation;
        std::uint64_t serial = 0;
        std::uint64_t endTimer = 0; // a core::RunLoop timer id
        bool ended = false; // finished, kept because it fills forwards
        bool blocksInteraction = false; // a view animation without AllowUserInteraction
    };
    std::vector<ActiveAnimation> animations_;
};

} // namespace ui
