/*
 * Keeps a tree of nodes, their model property values and the animations running on them. Property
 * setters ignore an equal value; otherwise they write it and call didChange, which bumps one
 * process-wide counter. Insertions end in insertAt, which keeps the owning sublayer list and the
 * raw superlayer pointer in step. add stores its own clone of an animation and arms a run-loop
 * timer; either that timer or an earlier stop reports the outcome. presentation applies the
 * animations to a property copy, so the model values stay as they were set. The shared state has
 * no locks and relies on main-thread use.
 */
#include "platform/ui/layers/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/animation/Transaction.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// Touched on the main thread only, like every layer.
std::uint64_t generation = 0;
// Shared by all layers, so a serial names one added animation even after its key has been reused.
std::uint64_t nextAnimationSerial = 1;
// A plain pointer, constant-initialised, so a renderer may install it from a static initialiser.
Layer::SnapshotMaker installedSnapshotMaker = nullptr;

using core::now;

// Queues the callback instead of calling it here, so client code does not run while a method is
// still editing animations_. The lambda holds its own copy of the callback and needs neither the
// layer nor the animation to outlive this call.
void reportStop(const std::shared_ptr<Animation>& animation, bool finished) {
    if (!animation->didStop) return;
    core::DispatchQueue::main().async([stop = animation->didStop, finished] { stop(finished); });
}

// Answers null when the value holds another kind, which lets callers test and read it in one
// condition.
template <class T>
const T* as(const AnimatableValue& v) {
    return std::get_if<T>(&v);
}

} // namespace

std::shared_ptr<Layer> Layer::make() { return std::make_shared<Layer>(); }

// A new layer counts as a change; the copy constructor below leaves the counter alone.
Layer::Layer() { didChange(); }

// Leaves sublayers_, superlayer_ and animations_ at their empty defaults, so a copy stands outside
// the tree. The mask and contents are shared with the source, not cloned. delegateView_ is carried
// over because a copy has no superlayer through which to find its interface style. A new property
// has to be added to this list by hand, or copies will show its default.
Layer::Layer(const Layer& o)
    : std::enable_shared_from_this<Layer>(),
      delegateView_(o.delegateView_),
      bounds_(o.bounds_),
      position_(o.position_),
      anchorPoint_(o.anchorPoint_),
      transform_(o.transform_),
      zPosition_(o.zPosition_),
      opacity_(o.opacity_),
      hidden_(o.hidden_),
      backgroundColor_(o.backgroundColor_),
      cornerRadius_(o.cornerRadius_),
      maskedCorners_(o.maskedCorners_),
      masksToBounds_(o.masksToBounds_),
      borderWidth_(o.borderWidth_),
      borderColor_(o.borderColor_),
      shadowColor_(o.shadowColor_),
      shadowOpacity_(o.shadowOpacity_),
      shadowOffset_(o.shadowOffset_),
      shadowRadius_(o.shadowRadius_),
      shadowPath_(o.shadowPath_),
      contents_(o.contents_),
      contentsGravity_(o.contentsGravity_),
      contentsScale_(o.contentsScale_),
      mask_(o.mask_),
      name_(o.name_),
      transitionProgress_(o.transitionProgress_),
      needsDisplay_(o.needsDisplay_) {}

// The end timers capture a raw `this`, so they must be cancelled before the layer goes. Sublayers
// may have other owners and live on, so their back pointers are cleared too.
Layer::~Layer() {
    for (ActiveAnimation& a : animations_) stopAnimation(a, false);
    for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

std::shared_ptr<Layer> Layer::copyProperties() const { return std::shared_ptr<Layer>(new Layer(*this)); }

void Layer::didChange() { ++generation; }

std::uint64_t Layer::changeGeneration() { return generation; }

void Layer::setSnapshotMaker(SnapshotMaker maker) { installedSnapshotMaker = maker; }

Layer::SnapshotMaker Layer::snapshotMaker() { return installedSnapshotMaker; }

// ---- Tree -------------------------------------------------------------------------------------

bool Layer::isDescendant(const Layer* ancestor) const {
    // The walk starts at this layer itself, so a layer counts as its own descendant. insertAt
    // relies on that to refuse adding a layer to itself as well as to one of its descendants.
    for (const Layer* l = this; l; l = l->superlayer_)
        if (l == ancestor) return true;
    return false;
}

// Does not call didChange; the callers do that once their own edit is complete.
void Layer::detachFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    auto& list = parent->sublayers_;
    const auto it = std::find_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; });
    // Cleared before the erase, because the erase may destroy this layer.
    superlayer_ = nullptr;
    if (it != list.end()) list.erase(it); // may drop the last owner: touch nothing of `this` after
}

void Layer::insertAt(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || isDescendant(layer.get())) return;
    if (layer->superlayer_ == this) {
        // Moving within this layer: the index counts the list without the moved layer.
        const auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        // The iterator is used unchecked: a superlayer_ equal to this means the layer is in the
        // list. The `layer` parameter keeps it alive after the erase.
        sublayers_.erase(it);
    } else {
        layer->detachFromSuperlayer();
    }
    // Needed even for addSublayer, which reads the size before the moved layer is taken out.
    // Re-adding the first of three sublayers passes 3, the list has shrunk to 2, and the clamp
    // puts the layer at the end.
    index = std::min(index, sublayers_.size());
    layer->superlayer_ = this;
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
    didChange();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertAt(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) { insertAt(std::move(layer), index); }

// With a sibling that is not in the list, the layer goes on top of all the others.
void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling) {
    if (!layer) return;
    if (layer.get() == sibling) return;
    if (layer->superlayer_ == this) {
        const auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        // Taken out before the sibling is looked up, so that the index fits the shortened list. In
        // [A, B, C], moving A above B leaves [B, C], finds B at 0 and inserts at 1, giving [B, A,
        // C]. Clearing superlayer_ makes insertAt treat the layer as unattached and not search for
        // it again.
        sublayers_.erase(it);
        layer->superlayer_ = nullptr;
    }
    const auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == sibling; });
    insertAt(std::move(layer), it == sublayers_.end() ? sublayers_.size() : static_cast<std::size_t>(it - sublayers_.begin()) + 1);
}

// Mirrors insertSublayerAbove, but uses the sibling's own index, which pushes the sibling up by
// one. With an unknown sibling the layer goes to the bottom, at index 0.
void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling) {
    if (!layer) return;
    if (layer.get() == sibling) return;
    if (layer->superlayer_ == this) {
        const auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        sublayers_.erase(it);
        layer->superlayer_ = nullptr;
    }
    const auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == sibling; });
    insertAt(std::move(layer), it == sublayers_.end() ? 0 : static_cast<std::size_t>(it - sublayers_.begin()));
}

void Layer::replaceSublayer(const Layer* old, std::shared_ptr<Layer> replacement) {
    const auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == old; });
    if (it == sublayers_.end() || !replacement) return;
    const auto index = static_cast<std::size_t>(it - sublayers_.begin());
    // Holds the old layer through its removal, since the list may have been its last owner.
    std::shared_ptr<Layer> keep = *it;
    keep->detachFromSuperlayer();
    insertAt(std::move(replacement), index);
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    // Keep this layer alive while it leaves, in case the superlayer held the last reference.
    const std::shared_ptr<Layer> self = weak_from_this().lock();
    // Saved because detachFromSuperlayer clears superlayer_.
    Layer* parent = superlayer_;
    detachFromSuperlayer();
    parent->didChange();
}

// ---- Geometry ---------------------------------------------------------------------------------

void Layer::setBounds(const Rect& bounds) {
    if (bounds_ == bounds) return;
    bounds_ = bounds;
    didChange();
}

void Layer::setPosition(Point position) {
    if (position_ == position) return;
    position_ = position;
    didChange();
}

void Layer::setAnchorPoint(Point anchor) {
    if (anchorPoint_ == anchor) return;
    anchorPoint_ = anchor;
    didChange();
}

// Places the bounds around the anchor, transforms them there, then moves them to position. Bounds
// of 100 by 50 with anchor (0.5, 0.5) and position (200, 100) give a local rect at (-50, -25) and,
// untransformed, a frame at (150, 75). The bounds origin plays no part, so shifting it moves the
// content but not the frame.
Rect Layer::frame() const {
    const Rect local{-anchorPoint_.x * bounds_.size.width, -anchorPoint_.y * bounds_.size.height, bounds_.size.width,
                     bounds_.size.height};
    return transform_.apply(local).offsetBy(position_.x, position_.y);
}

// Inverts frame() for an identity transform: a frame at (150, 75) of 100 by 50 gives position (150
// + 50, 75 + 25) = (200, 100). The bounds origin and the transform are kept, so under another
// transform frame() may answer a different rect.
void Layer::setFrame(const Rect& frame) {
    const double w = frame.width(), h = frame.height();
    setBounds({bounds_.origin, {w, h}});
    setPosition({frame.minX() + anchorPoint_.x * w, frame.minY() + anchorPoint_.y * h});
}

void Layer::setTransform(const AffineTransform& transform) {
    if (transform_ == transform) return;
    transform_ = transform;
    didChange();
}

void Layer::setZPosition(double z) {
    if (zPosition_ == z) return;
    zPosition_ = z;
    didChange();
}

AffineTransform Layer::transformToSuperlayer() const {
    // The anchor in this layer's own coordinates, including the bounds origin. It is moved to zero
    // first so that scaling and rotation turn about it, and it lands on position_ at the end. With
    // origin (0, 20), size 100 by 50 and a centred anchor, the point (50, 45) maps to position_.
    const double ox = bounds_.origin.x + anchorPoint_.x * bounds_.size.width;
    const double oy = bounds_.origin.y + anchorPoint_.y * bounds_.size.height;
    return AffineTransform::makeTranslation(-ox, -oy)
        .concatenating(transform_)
        .concatenating(AffineTransform::makeTranslation(position_.x, position_.y));
}

AffineTransform Layer::transformToRoot() const {
    AffineTransform t;
    // Stops at the layer without a superlayer and leaves out that layer's own transform. Root
    // coordinates are therefore the root's bounds coordinates, and the root itself answers the
    // identity.
    for (const Layer* l = this; l->superlayer_; l = l->superlayer_) t = t.concatenating(l->transformToSuperlayer());
    return t;
}

// Goes through the root, so the result is meaningful only when both layers belong to one tree.
Point Layer::convertPointTo(Point p, const Layer* layer) const {
    const Point inRoot = transformToRoot().apply(p);
    return layer ? layer->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Point Layer::convertPointFrom(Point p, const Layer* layer) const {
    const Point inRoot = layer ? layer->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(inRoot);
}

Rect Layer::convertRectTo(const Rect& r, const Layer* layer) const {
    // Combines both steps into one matrix before touching the rect. Each apply answers a bounding
    // box, so two applies could grow it: a unit square turned by 45° gets a box about 1.41 wide,
    // and turning that box back gives one 2 wide.
    AffineTransform t = transformToRoot();
    if (layer) t = t.concatenating(layer->transformToRoot().inverted());
    return t.apply(r);
}

Rect Layer::convertRectFrom(const Rect& r, const Layer* layer) const {
    AffineTransform t = layer ? layer->transformToRoot() : AffineTransform{};
    t = t.concatenating(transformToRoot().inverted());
    return t.apply(r);
}

// ---- Appearance -------------------------------------------------------------------------------

#define ORV_LAYER_SETTER(Name, member, Type)                                                                          \
    void Layer::Name(Type value) {                                                                                    \
        if (member == value) return;                                                                                  \
        member = std::move(value);                                                                                    \
        didChange();                                                                                                  \
    }

// Each line expands to a setter that compares, assigns and calls didChange. Images and masks
// compare by pointer, so altering such an object in place and setting it again is not seen as a
// change here.
ORV_LAYER_SETTER(setOpacity, opacity_, double)
ORV_LAYER_SETTER(setHidden, hidden_, bool)
ORV_LAYER_SETTER(setBackgroundColor, backgroundColor_, std::optional<Color>)
ORV_LAYER_SETTER(setCornerRadius, cornerRadius_, double)
ORV_LAYER_SETTER(setMaskedCorners, maskedCorners_, unsigned)
ORV_LAYER_SETTER(setMasksToBounds, masksToBounds_, bool)
ORV_LAYER_SETTER(setBorderWidth, borderWidth_, double)
ORV_LAYER_SETTER(setBorderColor, borderColor_, const Color&)
ORV_LAYER_SETTER(setShadowColor, shadowColor_, const Color&)
ORV_LAYER_SETTER(setShadowOpacity, shadowOpacity_, double)
ORV_LAYER_SETTER(setShadowOffset, shadowOffset_, Size)
ORV_LAYER_SETTER(setShadowRadius, shadowRadius_, double)
ORV_LAYER_SETTER(setShadowPath, shadowPath_, std::optional<BezierPath>)
ORV_LAYER_SETTER(setContents, contents_, std::shared_ptr<Image>)
ORV_LAYER_SETTER(setContentsGravity, contentsGravity_, ContentsGravity)
ORV_LAYER_SETTER(setContentsScale, contentsScale_, double)
ORV_LAYER_SETTER(setMask, mask_, std::shared_ptr<Layer>)
ORV_LAYER_SETTER(setName, name_, std::string)
ORV_LAYER_SETTER(setTransitionProgress, transitionProgress_, double)
ORV_LAYER_SETTER(setTransitionSnapshot, transitionSnapshot_, std::shared_ptr<Image>)

#undef ORV_LAYER_SETTER

UserInterfaceStyle Layer::effectiveUserInterfaceStyle() const {
    // The nearest view at or above this layer decides, and the main screen's style is the
    // fallback. setMask sets no superlayer link, so the walk from a mask does not pass through the
    // layer it masks.
    for (const Layer* l = this; l; l = l->superlayer_)
        if (l->delegateView_) return l->delegateView_->effectiveUserInterfaceStyle();
    return Screen::main().userInterfaceStyle;
}

// Bumps the counter even when the flag is already set, so each call asks for another frame.
void Layer::setNeedsDisplay() {
    needsDisplay_ = true;
    didChange();
}

// ---- Key paths --------------------------------------------------------------------------------

std::optional<AnimatableValue> Layer::valueForKeyPath(std::string_view k) const {
    if (k == "position") return position_;
    if (k == "position.x") return position_.x;
    if (k == "position.y") return position_.y;
    if (k == "bounds") return bounds_;
    if (k == "bounds.size") return bounds_.size;
    if (k == "opacity") return opacity_;
    if (k == "transform") return transform_;
    // The uniform scale is read from the x axis alone: a transform scaled by 2 and 3 answers 2.
    // Setting the same path writes both axes.
    if (k == "transform.scale" || k == "transform.scale.x") return transform_.scaleX();
    if (k == "transform.scale.y") return transform_.scaleY();
    if (k == "transform.rotation" || k == "transform.rotation.z") return transform_.rotation();
    if (k == "transform.translation.x") return transform_.tx;
    if (k == "transform.translation.y") return transform_.ty;
    // An unset background reads as clear, so there is a colour to start from.
    if (k == "backgroundColor") return backgroundColor_.value_or(Color::clear());
    if (k == "cornerRadius") return cornerRadius_;
    if (k == "borderWidth") return borderWidth_;
    if (k == "borderColor") return borderColor_;
    if (k == "shadowOpacity") return shadowOpacity_;
    if (k == "shadowRadius") return shadowRadius_;
    if (k == "shadowOffset") return shadowOffset_;
    if (k == "zPosition") return zPosition_;
    if (k == "transitionProgress") return transitionProgress_;
    return std::nullopt;
}

// A path matches only together with its kind of value, so a mismatch runs through the whole chain
// to the final false. True means the path was accepted, even if the value was already set. The
// scale and rotation paths rebuild the matrix from its parts, while the translation paths keep a,
// b, c and d exactly.
bool Layer::setValueForKeyPath(std::string_view k, const AnimatableValue& v) {
    // Null unless the value holds a double, so each `&& d` below guards its dereference.
    const double* d = as<double>(v);
    const AffineTransform& t = transform_;
    if (k == "position" && as<Point>(v)) setPosition(*as<Point>(v));
    else if (k == "position.x" && d) setPosition({*d, position_.y});
    else if (k == "position.y" && d) setPosition({position_.x, *d});
    else if (k == "bounds" && as<Rect>(v)) setBounds(*as<Rect>(v));
    else if (k == "bounds.size" && as<Size>(v)) setBounds({bounds_.origin, *as<Size>(v)});
    else if (k == "opacity" && d) setOpacity(*d);
    else if (k == "transform" && as<AffineTransform>(v)) setTransform(*as<AffineTransform>(v));
    else if (k == "transform.scale" && d) setTransform(AffineTransform::compose(*d, *d, t.rotation(), t.tx, t.ty));
    else if (k == "transform.scale.x" && d) setTransform(AffineTransform::compose(*d, t.scaleY(), t.rotation(), t.tx, t.ty));
    else if (k == "transform.scale.y" && d) setTransform(AffineTransform::compose(t.scaleX(), *d, t.rotation(), t.tx, t.ty));
    else if ((k == "transform.rotation" || k == "transform.rotation.z") && d)
        setTransform(AffineTransform::compose(t.scaleX(), t.scaleY(), *d, t.tx, t.ty));
    else if (k == "transform.translation.x" && d) setTransform({t.a, t.b, t.c, t.d, *d, t.ty});
    else if (k == "transform.translation.y" && d) setTransform({t.a, t.b, t.c, t.d, t.tx, *d});
    else if (k == "backgroundColor" && as<Color>(v)) setBackgroundColor(*as<Color>(v));
    else if (k == "cornerRadius" && d) setCornerRadius(*d);
    else if (k == "borderWidth" && d) setBorderWidth(*d);
    else if (k == "borderColor" && as<Color>(v)) setBorderColor(*as<Color>(v));
    else if (k == "shadowOpacity" && d) setShadowOpacity(*d);
    else if (k == "shadowRadius" && d) setShadowRadius(*d);
    else if (k == "shadowOffset" && as<Size>(v)) setShadowOffset(*as<Size>(v));
    else if (k == "zPosition" && d) setZPosition(*d);
    else if (k == "transitionProgress" && d) setTransitionProgress(*d);
    else return false;
    return true;
}

// ---- Animation --------------------------------------------------------------------------------

void Layer::add(const Animation& animation, const std::string& key) {
    std::shared_ptr<Animation> copy = animation.clone();
    if (copy->beginTime == 0) copy->beginTime = now();
    // Must come before removeAnimation: the clone is prepared against the layer as drawn at this
    // instant, still including an animation under the same key. Removing that one first would show
    // prepare the underlying model value instead.
    copy->prepare(*presentation());
    const std::uint64_t serial = nextAnimationSerial++;
    // Serial 7 without a key becomes "#anim7", so unnamed animations do not replace one another.
    const std::string finalKey = key.empty() ? "#anim" + std::to_string(serial) : key;
    removeAnimation(finalKey);
    Transaction::noteAnimationEnd(copy->beginTime + copy->activeDuration());
    animations_.push_back({finalKey, std::move(copy), serial, 0, false});
    scheduleEnd(animations_.back());
    didChange();
}

void Layer::scheduleEnd(ActiveAnimation& active) {
    const double length = active.animation->activeDuration();
    // An endless animation gets no timer and runs until it is removed.
    if (std::isinf(length)) return;
    const std::uint64_t serial = active.serial;
    // The end is an absolute clock time: a start at 10 with a length of 0.3 fires at 10.3. A
    // negative length is treated as zero. The lambda carries the serial because references into
    // animations_ do not survive changes to the vector.
    active.endTimer = core::RunLoop::main().schedule(active.animation->beginTime + std::max(length, 0.0),
                                                     [this, serial] { animationEnded(serial); });
}

void Layer::animationEnded(std::uint64_t serial) {
    const auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.serial == serial; });
    if (it == animations_.end() || it->ended) return;
    // The timer has fired, so its id is dropped and a later stopAnimation will not cancel it.
    it->endTimer = 0;
    it->ended = true;
    // Keeps the animation alive for reportStop after the erase below.
    const std::shared_ptr<Animation> animation = it->animation;
    // An animation that is kept stays in the list, marked as ended, and presentation() goes on
    // asking it for its progress.
    if (animation->isRemovedOnCompletion) animations_.erase(it);
    reportStop(animation, true);
    didChange();
}

// A timer id of 0 means none is pending. The ended flag limits each animation to one report, so
// removing one that has already finished stays silent.
void Layer::stopAnimation(ActiveAnimation& active, bool finished) {
    if (active.endTimer) core::RunLoop::main().cancel(active.endTimer);
    active.endTimer = 0;
    if (!active.ended) reportStop(active.animation, finished);
    active.ended = true;
}

void Layer::removeAnimation(const std::string& key) {
    const auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.key == key; });
    if (it == animations_.end()) return;
    // Taken out of the list before it is stopped, so the list no longer holds it when its end is
    // reported.
    ActiveAnimation removed = std::move(*it);
    animations_.erase(it);
    stopAnimation(removed, false);
    didChange();
}

void Layer::removeAllAnimations() {
    if (animations_.empty()) return;
    std::vector<ActiveAnimation> removed = std::move(animations_);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    animations_.clear();
    for (ActiveAnimation& a : removed) stopAnimation(a, false);
    didChange();
}

void Layer::removeAllAnimationsInTree() {
    removeAllAnimations();
    if (mask_) mask_->removeAllAnimationsInTree();
    // The copy owns the sublayers during the walk, so the loop does not depend on the list staying
    // unchanged.
    const auto subs = sublayers_;
    for (const auto& sub : subs) sub->removeAllAnimationsInTree();
}

// Answers the stored clone, not the object passed to add, and also finds animations that have
// ended but were kept.
std::shared_ptr<const Animation> Layer::animation(const std::string& key) const {
    for (const auto& a : animations_)
        if (a.key == key) return a.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_) keys.push_back(a.key);
    return keys;
}

// Ended animations that were kept do not count, since they no longer need new frames. One whose
// begin time is still ahead does count. The mask is asked separately because it is not among the
// sublayers.
bool Layer::hasRunningAnimationsInTree() const {
    if (changesOverTime()) return true;
    for (const auto& a : animations_)
        if (!a.ended) return true;
    if (mask_ && mask_->hasRunningAnimationsInTree()) return true;
    for (const auto& sub : sublayers_)
        if (sub->hasRunningAnimationsInTree()) return true;
    return false;
}

// With animations, the result is a detached copy: it has no superlayer or sublayers, so walking
// the tree has to start from the model layer.
std::shared_ptr<const Layer> Layer::presentation() const {
    if (animations_.empty()) {
        // Fails when no shared_ptr owns the layer, for example one on the stack; a copy is
        // answered then.
        if (auto self = weak_from_this().lock()) return self;
        return copyProperties();
    }
    // Setters called on the copy bump the shared counter too. Without restoring it, merely reading
    // the drawn values would look like a change to a host comparing generations.
    const std::uint64_t before = generation;
    std::shared_ptr<Layer> copy = copyProperties();
    const double t = now();
    // Applied in the order they were added, so where two set the same value the later one wins. An
    // animation without a progress at this instant is skipped.
    for (const auto& a : animations_)
        if (const std::optional<double> progress = a.animation->progressAt(t)) a.animation->apply(*copy, *progress);
    // Building the drawn values is not a change of the model.
    generation = before;
    return copy;
}

} // namespace ui
